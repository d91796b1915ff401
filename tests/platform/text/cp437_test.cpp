// Code page 437 both ways, at compile time and at run time.
#include <gtest/gtest.h>

#include "platform/text/cp437.h"

namespace {

// Tests the conversion between code page 437 and UTF-8 on single bytes, round trips, compile-time
// literals and faulty or foreign input. Two ways in are told apart: from_utf8 silently drops what
// has no byte, while from_utf8_nearest puts in a similar character or a question mark and counts
// the replacements. Byte 0 goes out as a blank and cannot come back, so the round trips leave it
// out.
TEST(Cp437, BytesAndTheirUtf8) {
    struct Case {
        uint8_t byte;
        const char* utf8;
    };
    const std::vector<Case> cases = {
        {0x41, "A"}, {0x8E, "Ä"}, {0x99, "Ö"}, {0x9A, "Ü"}, {0x84, "ä"}, {0x94, "ö"},      {0x81, "ü"},
        {0xE1, "ß"}, {0xF0, "≡"}, {0x10, "►"}, {0x11, "◄"}, {0x18, "↑"}, {0x19, "↓"},      {0x1B, "←"},
        {0xFA, "·"}, {0xB0, "░"}, {0xDB, "█"}, {0xC9, "╔"}, {0x7F, "⌂"}, {0xFF, "\u00A0"}, {0x00, " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437::utf8_of(c.byte), c.utf8) << int(c.byte);
        EXPECT_EQ(cp437::to_utf8(std::string(1, char(c.byte))), c.utf8) << int(c.byte);
        // The blank written for byte 0 reads back as 0x20, so only the way out is checked for it.
        if (c.byte != 0) {
            EXPECT_EQ(cp437::from_utf8(c.utf8), std::string(1, char(c.byte))) << int(c.byte);
        }
    }
}

TEST(Cp437, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    EXPECT_EQ(cp437::from_utf8(cp437::to_utf8(all)), all);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(cp437::to_unicode[size_t(b)], cp437::kTable[b]);
}

TEST(Cp437, CompileTimeLiteralsAgreeWithTheRunTimeConversion) {
    EXPECT_EQ("Ä"_cp, std::string("\x8E"));
    EXPECT_EQ("Straße ≡ Grüße"_cp, cp437::from_utf8("Straße ≡ Grüße"));
    // The Greek beta and the German ß share byte 0xE1, so either spelling in a source literal
    // gives the same text.
    EXPECT_EQ("β"_cp, "ß"_cp);
}

TEST(Cp437, BadUtf8AndForeignCharactersAreDropped) {
    struct Case {
        std::string utf8;
        std::string cp437;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: \xFF
    // followed directly by b would be read as one escape. The b after a bad sequence shows that
    // decoding goes on behind it.
    const std::vector<Case> cases = {
        {"a\xC3", "a"},  // cut off
        {"a\xFF"
         "b",
         "ab"},  // never valid
        {"a\xC0\xAF"
         "b",
         "ab"},  // overlong
        {"a\xED\xA0\x80"
         "b",
         "ab"},  // surrogate
        {"a\xF4\x90\x80\x80"
         "b",
         "ab"},  // beyond Unicode
        {"a\x80\x80"
         "b",
         "ab"},                          // stray continuation bytes
        {"1 €, 2 ✓", "1 , 2 "},          // no byte for them
        {"\xC3\xA4\xC3", "\x84"},        // good then cut off
        {"\tZeile\r\n", "\tZeile\r\n"},  // controls pass
        {"😀x", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::from_utf8(c.utf8), c.cp437) << c.utf8;
}

}  // namespace

namespace {

TEST(Cp437, TextFromOutsideGetsTheNearestCharacterAndACount) {
    struct Case {
        std::string utf8;
        std::string cp437;
        // Counts characters of the input, not bytes of the output: € becomes the three letters EUR
        // and counts once, and a zero-width space that vanishes counts as well.
        size_t replaced;
    };
    // A letter and its combining accent are joined before the lookup: A with U+0308 is Ä, byte
    // 0x8E, and counts 0. A with U+0301 has no byte of its own, so the plain A stays and counts 1.
    const std::vector<Case> cases = {
        {"Straße, Äpfel, 5 ½ kg, ≡",
         "Stra\xE1"
         "e, \x8E"
         "pfel, 5 \xAB kg, \xF0",
         0},
        {"Erdős", "Erd\x94s", 1},
        {"ŐŰű", "\x99\x9A\x81", 3},
        {"Łódź",
         "L\xA2"
         "dz",
         2},
        {"„Gänsefüßchen“ ‚halb‘",
         "\"G\x84"
         "nsef\x81\xE1"
         "chen\" 'halb'",
         4},
        {"1–2 — 3 − 4", "1-2 - 3 - 4", 3},
        {"5 €", "5 EUR", 1},
        {"Čeština, Śląsk, Øre, ñ", "Cestina, Slask, Ore, \xA4", 5},
        {"Œuvre … fin", "OEuvre ... fin", 2},
        {"Ａｂｃ１", "Abc1", 4},
        {"a\u00A0b\u2009c",
         "a\xFF"
         "b c",
         1},
        {"Zero\u200Bwidth", "Zerowidth", 1},
        // a letter and a combining accent, as some systems write them
        {"A\u0308pfel, Cafe\u0301, n\u0303",
         "\x8E"
         "pfel, Caf\x82, \xA4",
         0},
        {"A\u0301", "A", 1},
        {"Привет", "??????", 6},
        {"日本 😀", "?? ?", 3},
        {"kaputt\xFF"
         "\xC3",
         "kaputt??", 2},
        {"Tab\tund\r\nZeilen", "Tab\tund\r\nZeilen", 0},
        {"Glocke\x07"
         "Esc\x1B",
         "Glocke?Esc?", 2},
    };
    for (const Case& c : cases) {
        size_t replaced = 0;
        EXPECT_EQ(cp437::from_utf8_nearest(c.utf8, replaced), c.cp437) << c.utf8;
        EXPECT_EQ(replaced, c.replaced) << c.utf8;
    }
}

TEST(Cp437, EveryCharacterOfTheCodePageComesInUnchanged) {
    std::string all;
    for (int b = 32; b < 256; ++b) all += char(b);
    for (int b = 1; b < 32; ++b) all += char(b);  // the glyphs of the control range
    // Bytes 1 to 31 leave as their glyphs and not as control characters. That is why byte 7
    // survives here, while a raw bell in the input becomes a question mark in the test above.
    std::string utf8 = cp437::to_utf8(all);
    size_t replaced = 0;
    EXPECT_EQ(cp437::from_utf8_nearest(utf8, replaced), all);
    EXPECT_EQ(replaced, 0u);
}

}  // namespace
