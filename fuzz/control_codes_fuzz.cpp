// Control-code lists as a user may type them: any bytes give some byte string
// and never more bytes than items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "print/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string list(reinterpret_cast<const char*>(data), size);
    std::string bytes = parse_control_codes(list);
    if (bytes.size() > list.size()) __builtin_trap();
    return 0;
}
