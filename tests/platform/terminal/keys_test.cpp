// Letter keys as BIOS scan codes, with Ctrl and Alt.
#include <gtest/gtest.h>

#include "platform/terminal/keys.h"

namespace {

// Case makes no difference, and whatever is not a letter gives 0. '\x84' is negative where char is
// signed, so it also tests the lower bound.
TEST(Keys, LetterScanCodes) {
    struct Case {
        char letter;
        uint8_t scan;
    };
    const std::vector<Case> cases = {
        {'Q', 16}, {'w', 17}, {'P', 25}, {'A', 30}, {'d', 32}, {'L', 38}, {'Z', 44},
        {'x', 45}, {'N', 49}, {'m', 50}, {'1', 0},  {' ', 0},  {'@', 0},  {'\x84', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(letter_scan(c.letter), c.scan) << c.letter;
}

// Ctrl gives the letter's place in the alphabet, 19 for S, and Alt gives character 0; both keep
// the scan code. A digit gives no key from either.
TEST(Keys, CtrlAndAltLetters) {
    struct Case {
        char letter;
        Key ctrl;
        Key alt;
    };
    const std::vector<Case> cases = {
        {'a', {1, 30}, {0, 30}},  {'S', {19, 31}, {0, 31}},      {'w', {23, 17}, {0, 17}},
        {'Z', {26, 44}, {0, 44}}, {'5', keys::none, keys::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ctrl_key(c.letter), c.ctrl) << c.letter;
        EXPECT_EQ(alt_key(c.letter), c.alt) << c.letter;
    }
}

}  // namespace
