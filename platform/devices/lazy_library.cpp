// Opening a library on first use, once, whichever thread asks first.
#include "platform/devices/lazy_library.h"

#include <dlfcn.h>

void* lazy_symbol_address(LazyLibrary& library, const char* name) {
    std::call_once(library.opened, [&] { library.handle = dlopen(library.file, RTLD_NOW | RTLD_LOCAL); });
    return library.handle ? dlsym(library.handle, name) : nullptr;
}
