// The one UTF-8 decoder and encoder: terminal input, command-line terms,
// text files and the source's own literals (at compile time) all read
// characters here, and every text made for outside writes them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class Utf8Status {
    ok,         // a character
    stray,      // a byte that starts no character (a continuation byte, C0, C1, F5-FF); length 1
    broken,     // a continuation byte is missing; length: the bytes before it
    truncated,  // the text ends inside the character; length: the bytes there are
    bad_value,  // well formed but overlong, a surrogate or beyond U+10FFFF; length: the whole sequence
};

struct Utf8Char {
    char32_t cp = 0;  // the character when ok
    size_t length = 1;
    Utf8Status status = Utf8Status::stray;
};

// The bytes of the character a lead byte starts, 0 for a byte that starts none.
constexpr size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The character that begins at s, of the n bytes there are (n >= 1).
constexpr Utf8Char utf8_decode(const char* s, size_t n) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const size_t need = utf8_length(byte(0));
    if (need == 0) return {};
    size_t have = 1;
    while (have < need && have < n && (byte(have) & 0xC0) == 0x80) ++have;
    if (have < need) return {0, have, have == n ? Utf8Status::truncated : Utf8Status::broken};
    char32_t cp = need == 1 ? byte(0) : byte(0) & (0x7F >> need);
    for (size_t i = 1; i < need; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    const bool overlong = (need == 3 && cp < 0x800) || (need == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {0, need, Utf8Status::bad_value};
    return {cp, need, Utf8Status::ok};
}

// The UTF-8 of one code point, at most four bytes.
struct Utf8Bytes {
    char bytes[4] = {};
    uint8_t size = 0;
};

constexpr Utf8Bytes utf8_encode(char32_t cp) {
    Utf8Bytes u;
    auto put = [&u](uint32_t b) { u.bytes[u.size++] = char(b); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return u;
}

inline void utf8_append(std::string& out, char32_t cp) {
    const Utf8Bytes u = utf8_encode(cp);
    out.append(u.bytes, u.size);
}
