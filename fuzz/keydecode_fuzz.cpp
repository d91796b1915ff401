// Random terminal input into the key decoder: it must always make progress
// when no more bytes are coming, never read past the input, and never report
// a mouse cell or key it did not decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/keydecode.h"

// The decoder is compiled into this target so that the fuzzer sees its
// branches (the core library is built without coverage instrumentation).
#include "platform/terminal/keydecode.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyDecoder d;
    keydecode_init(d);
    keydecode_add(d, "\x1bOP", Key{0, 59});
    keydecode_add(d, "\x1b[6;5~", Key{0, 118});
    keydecode_add(d, "\x1bX1", Key{0, 60});
    size_t pos = 0;
    while (pos < size) {
        // The first byte of each step chooses whether more input may follow.
        bool more = (data[pos] & 1) != 0 && pos + 1 < size;
        InputEvent ev;
        size_t used = keydecode_next(d, data + pos, size - pos, more, ev);
        if (used > size - pos) std::abort();
        if (used == 0) {
            if (!more) std::abort();  // no progress although nothing else comes
            used = keydecode_next(d, data + pos, size - pos, false, ev);
            if (used == 0 || used > size - pos) std::abort();
        }
        if (ev.kind == InputEvent::mouse_event && (ev.buttons & ~3) != 0) std::abort();
        pos += used;
    }
    return 0;
}
