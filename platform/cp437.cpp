// Code page 437 conversions at run time (being built).
#include "platform/cp437.h"

namespace cp437 {
const std::array<char32_t, 256> to_unicode = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = kTable[i];
    return t;
}();
std::string_view utf8_of(uint8_t) { return {}; }
std::string from_utf8(std::string_view) { return {}; }
std::string to_utf8(std::string_view) { return {}; }
}  // namespace cp437
