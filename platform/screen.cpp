// The virtual screen both backends show, and the UTF-8 glyph of each cell byte.
#include "platform/screen.h"

#include <array>
#include <string>

#include "platform/cp437.h"

VirtualScreen vscreen;

namespace {

std::string encode_utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

std::array<std::string, 256> build_glyphs() {
    std::array<std::string, 256> g;
    for (int b = 0; b < 256; ++b) g[b] = encode_utf8(cp437::kTable[b]);
    g[0] = encode_utf8(U' ');  // an empty cell of a DOS screen shows as a blank
    return g;
}

}  // namespace

std::string_view cell_glyph_utf8(uint8_t ch) {
    static const std::array<std::string, 256> glyphs = build_glyphs();
    return glyphs[ch];
}

char32_t cell_glyph(uint8_t ch) { return ch == 0 ? U' ' : cp437::kTable[ch]; }
