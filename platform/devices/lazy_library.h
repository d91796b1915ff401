// A shared library opened with dlopen at its first use, never at start: the
// program defines the few calls it makes of a library it does not link
// (ALSA, CUPS) and forwards them through here.
#pragma once

#include <mutex>

struct LazyLibrary {
    const char* file;  // the soname, "libasound.so.2"
    std::once_flag opened{};
    void* handle = nullptr;  // nullptr once it could not be opened
};

// The address of a symbol of the library, which the first call opens (any
// thread); nullptr without the library or the symbol.
void* lazy_symbol_address(LazyLibrary& library, const char* name);

template <typename Fn>
Fn* lazy_symbol(LazyLibrary& library, const char* name) {
    return reinterpret_cast<Fn*>(lazy_symbol_address(library, name));
}
