// Code page 437 at run time: the byte-to-code-point table, the UTF-8 of every
// byte (precomputed, the terminal backend sends it cell by cell) and the two
// text conversions. Bad UTF-8 and characters without a byte are dropped.
#include "platform/cp437.h"

namespace cp437 {

const std::array<char32_t, 256> to_unicode = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = kTable[i];
    return t;
}();

namespace {

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

struct Tables {
    std::array<std::string, 256> utf8;  // UTF-8 of each byte; byte 0 shows as a blank, as on the PC
    std::array<int16_t, 0x10000> byte;  // byte of each BMP code point, -1 for none
};

Tables build_tables() {
    Tables t;
    t.byte.fill(-1);
    for (int b = 0; b < 256; ++b) {
        append_utf8(t.utf8[b], b == 0 ? U' ' : kTable[b]);
        t.byte[kTable[b]] = int16_t(b);
    }
    for (int c = 0; c < 0x20; ++c) t.byte[c] = int16_t(c);  // controls pass through
    t.byte[0x7F] = 0x7F;
    t.byte[0x03B2] = 0xE1;  // beta, drawn like sharp s
    return t;
}

const Tables& tables() {
    static const Tables t = build_tables();
    return t;
}

// Decodes one code point at s[i]; returns its length, 0 for a bad sequence.
size_t decode(std::string_view s, size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string_view utf8_of(uint8_t byte) { return tables().utf8[byte]; }

std::string from_utf8(std::string_view utf8) {
    const Tables& t = tables();
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        size_t len = decode(utf8, i, cp);
        if (len == 0) {  // skip the bad byte, resynchronise on the next one
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x10000 && t.byte[cp] >= 0) out += char(t.byte[cp]);
    }
    return out;
}

std::string to_utf8(std::string_view cp437_text) {
    const Tables& t = tables();
    std::string out;
    out.reserve(cp437_text.size() * 2);
    for (char c : cp437_text) out += t.utf8[static_cast<unsigned char>(c)];
    return out;
}

}  // namespace cp437
