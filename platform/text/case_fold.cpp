// Case folding over code page 437: ASCII letters and the seven accented
// pairs the program knows; ß has no upper case of its own and stays.
#include "platform/text/case_fold.h"

#include <cstddef>

namespace {

// Lower and upper case pairs beyond ASCII: ä Ä, ö Ö, ü Ü, é É, ñ Ñ, å Å, ç Ç.
constexpr unsigned char kLower[] = {0x84, 0x94, 0x81, 0x82, 0xA4, 0x86, 0x87};
constexpr unsigned char kUpper[] = {0x8E, 0x99, 0x9A, 0x90, 0xA5, 0x8F, 0x80};

}  // namespace

char upper_char(char c) {
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    for (size_t i = 0; i < sizeof kLower; ++i)
        if (static_cast<unsigned char>(c) == kLower[i]) return char(kUpper[i]);
    return c;
}

char lower_char(char c) {
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    for (size_t i = 0; i < sizeof kUpper; ++i)
        if (static_cast<unsigned char>(c) == kUpper[i]) return char(kLower[i]);
    return c;
}

std::string to_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper_char(c);
    return out;
}

std::string to_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_char(c);
    return out;
}
