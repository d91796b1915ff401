// Number texts and BASIC's VAL, trimming and fitting.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

// The tests check the number texts in both directions, the reading of numbers from free text, and
// the blank handling of the trimming and fitting helpers. number_text keeps the first place for
// the sign, a blank or a minus, and number_value must read such a text back to the same number.
// number_int yields a 16-bit result for the same kind of text.
TEST(Text, NumberTexts) {
    struct Case {
        long value;
        const char* text;
    };
    const std::vector<Case> cases = {{12, " 12"},       {0, " 0"},          {-1, "-1"},
                                     {32767, " 32767"}, {-32768, "-32768"}, {2147483647L, " 2147483647"}};
    for (const Case& c : cases) {
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
        EXPECT_EQ(number_value(c.text), double(c.value)) << c.value;
    }
}

TEST(Text, ValReadsTheLongestNumberPrefix) {
    struct Case {
        std::string text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number: "3e+" has no exponent
    // digits and gives 3, "- 5" has no digit after the sign and gives 0. D marks an exponent like
    // E. The text with a NUL inside needs its explicit length 3, or the string would end before
    // the NUL.
    const std::vector<Case> cases = {
        {" 12", 12},
        {"-1", -1},
        {"   7", 7},
        {"\t5", 5},
        {"+3", 3},
        {"12abc", 12},
        {"1.5", 1.5},
        {".5", 0.5},
        {"-.25x", -0.25},
        {"1.5.3", 1.5},
        {"1e3", 1000},
        {"2E-2", 0.02},
        {"1D2", 100},
        {"3e", 3},
        {"3e+", 3},
        {"4ex", 4},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-", 0},
        {"+.", 0},
        {".", 0},
        {"- 5", 0},
        {"1 2", 1},
        {"0012", 12},
        {"65 Zeilen", 65},
        {std::string("9\0"
                     "9",
                     3),
         9},
        {"1e400", HUGE_VAL},
    };
    for (const Case& c : cases) EXPECT_EQ(number_value(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, IntegerValueIsRoundedAndClamped) {
    struct Case {
        const char* text;
        int16_t value;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside the 16-bit
    // range, infinity included, stop at its ends instead of wrapping.
    const std::vector<Case> cases = {
        {" 12", 12},      {"2.4", 2},         {"2.6", 3},         {"2.5", 2},       {"3.5", 4},
        {"-2.5", -2},     {"-1", -1},         {"x", 0},           {"40000", 32767}, {"-40000", -32768},
        {"1e400", 32767}, {"-1e400", -32768}, {"32767.4", 32767},
    };
    for (const Case& c : cases) EXPECT_EQ(number_int(c.text), c.value) << c.text;
}

TEST(Text, TrimAndFit) {
    EXPECT_EQ(rtrim("  a b  "), "  a b");
    EXPECT_EQ(ltrim("  a b  "), "a b  ");
    EXPECT_EQ(rtrim("   "), "");
    EXPECT_EQ(ltrim(""), "");
    EXPECT_EQ(rtrim("a\t"), "a\t");  // blanks only
    EXPECT_EQ(fit_width("abc", 5), "abc  ");
    EXPECT_EQ(fit_width("abcdef", 3), "abc");
    EXPECT_EQ(fit_width("abc", 0), "");
}

}  // namespace
