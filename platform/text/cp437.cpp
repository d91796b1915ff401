// Code page 437 at run time: the byte-to-code-point table, the UTF-8 of every
// byte (precomputed, the terminal backend sends it cell by cell) and the two
// text conversions. Bad UTF-8 and characters without a byte are dropped.
#include "platform/text/cp437.h"

#include <algorithm>
#include <cstring>

namespace cp437 {

const std::array<char32_t, 256> to_unicode = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = kTable[i];
    return t;
}();

namespace {

// Both tables are built by the compiler: filled at start they cost every
// start 32 pages of memory written before the first frame; read-only they
// cost only the pages a text touches.
struct Tables {
    std::array<Utf8Bytes, 256> utf8;    // UTF-8 of each byte; byte 0 shows as a blank, as on the PC
    std::array<int16_t, 0x10000> byte;  // byte of each BMP code point, -1 for none
};

constexpr Tables build_tables() {
    Tables t{};
    t.byte.fill(-1);
    for (int b = 0; b < 256; ++b) {
        t.utf8[b] = utf8_encode(b == 0 ? U' ' : kTable[b]);
        t.byte[kTable[b]] = int16_t(b);
    }
    for (int c = 0; c < 0x20; ++c) t.byte[c] = int16_t(c);  // controls pass through
    t.byte[0x7F] = 0x7F;
    t.byte[0x03B2] = 0xE1;  // beta, drawn like sharp s
    return t;
}

constexpr Tables kTables = build_tables();

const Tables& tables() { return kTables; }

std::string_view view(const Utf8Bytes& u) { return {u.bytes, u.size}; }

// Calls fn(cp, true) for each character of the text, and fn(0, false) for
// each byte of a bad sequence, which is skipped so that the next one counts.
template <typename Fn>
void each_character(std::string_view utf8, Fn fn) {
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char c = utf8_decode(utf8.data() + i, utf8.size() - i);
        bool ok = c.status == Utf8Status::ok;
        fn(ok ? c.cp : 0, ok);
        i += ok ? c.length : 1;
    }
}

}  // namespace

std::string_view utf8_of(uint8_t byte) { return view(tables().utf8[byte]); }

bool is_utf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Eight ASCII bytes at a time: no byte with its top bit set.
        uint64_t word;
        if (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        Utf8Char c = utf8_decode(bytes.data() + i, bytes.size() - i);
        if (c.status != Utf8Status::ok) return false;
        i += c.length;
    }
    return true;
}

std::string from_utf8(std::string_view utf8) {
    const Tables& t = tables();
    std::string out;
    out.reserve(utf8.size());
    each_character(utf8, [&](char32_t cp, bool ok) {
        if (ok && cp < 0x10000 && t.byte[cp] >= 0) out += char(t.byte[cp]);
    });
    return out;
}

std::string to_utf8(std::string_view cp437_text) {
    const Tables& t = tables();
    std::string out;
    out.reserve(cp437_text.size() * 2);
    for (char c : cp437_text) out += view(t.utf8[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace cp437

// --- nearest characters for text from outside ---------------------------------

namespace cp437 {

namespace {

// Latin Extended-A, U+0100 to U+017F: the letter without its accent.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct Nearest {
    char32_t cp;
    const char* text;  // CP437 bytes
};

// Everything else that has a near neighbour, sorted by code point.
constexpr Nearest kNearest[] = {
    {0x00A4, "?"},    {0x00A6, "|"},    {0x00A8, "\""},  {0x00A9, "c"},   {0x00AD, "-"},    {0x00AE, "R"},
    {0x00AF, "-"},    {0x00B3, "3"},    {0x00B4, "'"},   {0x00B8, ","},   {0x00B9, "1"},    {0x00C0, "A"},
    {0x00C1, "A"},    {0x00C2, "A"},    {0x00C3, "A"},   {0x00C8, "E"},   {0x00CA, "E"},    {0x00CB, "E"},
    {0x00CC, "I"},    {0x00CD, "I"},    {0x00CE, "I"},   {0x00CF, "I"},   {0x00D0, "D"},    {0x00D2, "O"},
    {0x00D3, "O"},    {0x00D4, "O"},    {0x00D5, "O"},   {0x00D7, "x"},   {0x00D8, "O"},    {0x00D9, "U"},
    {0x00DA, "U"},    {0x00DB, "U"},    {0x00DD, "Y"},   {0x00DE, "P"},   {0x00E3, "a"},    {0x00F0, "d"},
    {0x00F5, "o"},    {0x00F8, "o"},    {0x00FD, "y"},   {0x00FE, "p"},   {0x0132, "IJ"},   {0x0133, "ij"},
    {0x0150, "\x99"}, {0x0151, "\x94"}, {0x0152, "OE"},  {0x0153, "oe"},  {0x0170, "\x9A"}, {0x0171, "\x81"},
    {0x0218, "S"},    {0x0219, "s"},    {0x021A, "T"},   {0x021B, "t"},   {0x02B9, "'"},    {0x02BA, "\""},
    {0x02BC, "'"},    {0x02C6, "^"},    {0x02DC, "~"},   {0x2000, " "},   {0x2001, " "},    {0x2002, " "},
    {0x2003, " "},    {0x2004, " "},    {0x2005, " "},   {0x2006, " "},   {0x2007, " "},    {0x2008, " "},
    {0x2009, " "},    {0x200A, " "},    {0x200B, ""},    {0x200C, ""},    {0x200D, ""},     {0x200E, ""},
    {0x200F, ""},     {0x2010, "-"},    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},    {0x2014, "-"},
    {0x2015, "-"},    {0x2016, "|"},    {0x2017, "_"},   {0x2018, "'"},   {0x2019, "'"},    {0x201A, "'"},
    {0x201B, "'"},    {0x201C, "\""},   {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},   {0x2020, "+"},
    {0x2021, "+"},    {0x2024, "."},    {0x2025, ".."},  {0x2026, "..."}, {0x2027, "\xFA"}, {0x202F, " "},
    {0x2030, "%"},    {0x2032, "'"},    {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},    {0x2044, "/"},
    {0x205F, " "},    {0x2060, ""},     {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2212, "-"},    {0x2215, "/"},
    {0x2217, "*"},    {0x2223, "|"},    {0x3000, " "},   {0xFEFF, ""},
};

// A letter and a combining accent that CP437 has as one character.
struct Composed {
    char base;
    char32_t mark;
    unsigned char byte;
};
constexpr Composed kComposed[] = {
    {'a', 0x0300, 0x85}, {'e', 0x0300, 0x8A}, {'i', 0x0300, 0x8D}, {'o', 0x0300, 0x95}, {'u', 0x0300, 0x97},
    {'a', 0x0301, 0xA0}, {'e', 0x0301, 0x82}, {'i', 0x0301, 0xA1}, {'o', 0x0301, 0xA2}, {'u', 0x0301, 0xA3},
    {'E', 0x0301, 0x90}, {'a', 0x0302, 0x83}, {'e', 0x0302, 0x88}, {'i', 0x0302, 0x8C}, {'o', 0x0302, 0x93},
    {'u', 0x0302, 0x96}, {'n', 0x0303, 0xA4}, {'N', 0x0303, 0xA5}, {'a', 0x0308, 0x84}, {'e', 0x0308, 0x89},
    {'i', 0x0308, 0x8B}, {'o', 0x0308, 0x94}, {'u', 0x0308, 0x81}, {'y', 0x0308, 0x98}, {'A', 0x0308, 0x8E},
    {'O', 0x0308, 0x99}, {'U', 0x0308, 0x9A}, {'o', 0x030B, 0x94}, {'u', 0x030B, 0x81}, {'O', 0x030B, 0x99},
    {'U', 0x030B, 0x9A}, {'a', 0x030A, 0x86}, {'A', 0x030A, 0x8F}, {'c', 0x0327, 0x87}, {'C', 0x0327, 0x80},
};

bool is_combining(char32_t cp) { return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0xFE20 && cp <= 0xFE2F); }

// A combining accent folded into the letter before it; false when CP437 has no such letter.
bool compose(std::string& out, char32_t mark) {
    if (out.empty()) return false;
    for (const Composed& c : kComposed) {
        if (c.mark == mark && out.back() == c.base) {
            out.back() = char(c.byte);
            return true;
        }
    }
    return false;
}

bool has_own_entry(char32_t cp) {
    return cp == 0x0132 || cp == 0x0133 || cp == 0x0150 || cp == 0x0151 || cp == 0x0152 || cp == 0x0153 ||
           cp == 0x0170 || cp == 0x0171;
}

}  // namespace

bool append_nearest(std::string& out, char32_t cp) {
    if (cp >= 0x0100 && cp <= 0x017F && !has_own_entry(cp)) {
        out += kLatinExtendedA[cp - 0x0100];
        return true;
    }
    if (cp >= 0xFF01 && cp <= 0xFF5E) {  // full-width forms of ASCII
        out += char(cp - 0xFEE0);
        return true;
    }
    const Nearest* end = kNearest + sizeof kNearest / sizeof kNearest[0];
    const Nearest* n = std::lower_bound(kNearest, end, cp, [](const Nearest& e, char32_t c) { return e.cp < c; });
    if (n == end || n->cp != cp) return false;
    out += n->text;
    return true;
}

bool append_typed(std::string& out, char32_t cp) {
    if (cp < 0x10000 && cp >= 0x20 && cp != 0x7F && tables().byte[cp] >= 0) {
        out += char(tables().byte[cp]);
        return true;
    }
    return cp >= 0x80 && append_nearest(out, cp);
}

std::string from_utf8_nearest(std::string_view utf8, size_t& replaced) {
    size_t missing = 0;
    return from_utf8_nearest(utf8, replaced, missing);
}

std::string from_utf8_nearest(std::string_view utf8, size_t& replaced, size_t& missing) {
    std::string out;
    out.reserve(utf8.size());
    append_utf8_nearest(out, utf8, replaced, missing);
    return out;
}

void append_utf8_nearest(std::string& out, std::string_view utf8, size_t& replaced, size_t& missing) {
    static_assert(kLatinExtendedA.size() == 128);
    const Tables& t = tables();
    size_t i = 0;
    while (i < utf8.size()) {
        // Printable ASCII stands for itself: copied by the run, it is most of any text.
        size_t run = i;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) - 0x20u < 0x5Fu) ++run;
        if (run > i) {
            out.append(utf8.data() + i, run - i);
            i = run;
            if (i == utf8.size()) break;
        }
        Utf8Char c = utf8_decode(utf8.data() + i, utf8.size() - i);
        const bool ok = c.status == Utf8Status::ok;
        const char32_t cp = ok ? c.cp : 0;
        i += ok ? c.length : 1;
        if (!ok) {
            out += '?';
            ++replaced;
            ++missing;
        } else if (cp == '\t' || cp == '\n' || cp == '\r') {
            out += char(cp);
        } else if (cp < 0x20 || cp == 0x7F) {
            out += '?';
            ++replaced;
            ++missing;
        } else if (cp < 0x10000 && t.byte[cp] >= 0) {
            out += char(t.byte[cp]);
        } else if (is_combining(cp)) {
            if (!compose(out, cp)) ++replaced;  // the accent goes, the letter stays
        } else {
            if (!append_nearest(out, cp)) {
                out += '?';
                ++missing;
            }
            ++replaced;
        }
    }
}

}  // namespace cp437
