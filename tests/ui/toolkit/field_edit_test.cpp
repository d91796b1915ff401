// Masked editing without a screen: what each key does to a field.
#include <gtest/gtest.h>

#include <vector>

#include "platform/text/cp437.h"
#include "ui/toolkit/field_edit.h"

namespace {

// The tests build a FieldEdit with field_start, send it keys through field_key and compare the
// text and the cursor position. field_key answers whether the key belongs to editing, not whether
// it changed anything. field_key_fits asks beforehand whether there is room for a key, and
// field_type_text enters several characters or leaves the field as it was. No screen is involved,
// so the state of the field is the whole result.
Key ch(char c) { return Key{uint8_t(c), 0}; }

// Keys: printable characters are typed; these stand for the editing keys.
constexpr char kHome = '\x01', kEnd = '\x02', kLeft = '\x03', kRight = '\x04', kIns = '\x05', kDel = '\x06',
               kBack = '\x07', kCtrlY = '\x08';

// Turns one character of a test script into a key. The marker values 1 to 8 are not printable, so
// they cannot be mistaken for text to be typed. Ctrl+Y has no named key here and is given by its
// ASCII code 25 and scan code 21.
Key key_of(char c) {
    switch (c) {
    case kHome: return keys::home;
    case kEnd: return keys::end;
    case kLeft: return keys::left;
    case kRight: return keys::right;
    case kIns: return keys::ins;
    case kDel: return keys::del;
    case kBack: return keys::backspace;
    case kCtrlY: return Key{25, 21};
    // CP437 letters above 127 come through here too; ch converts them by way of uint8_t, so they
    // do not turn negative where char is signed.
    default: return ch(c);
    }
}

struct MaskCase {
    const char* what;
    std::string mask;
    std::string text;
    bool replace_all;
    std::string keys;
    std::string expected;
    // Counts from 0 and may equal the length of the mask, which is the place after the last
    // character.
    int expected_pos;
};

}  // namespace

TEST(FieldEdit, KeysOnMasks) {
    // Strings of one character let the cases join keys with +. The bare char constants would not
    // do: kIns + "z" is pointer arithmetic.
    const std::string H(1, kHome), E(1, kEnd), L(1, kLeft), R(1, kRight), I(1, kIns), D(1, kDel), B(1, kBack),
        Y(1, kCtrlY);
    // Only editable positions take part in shifting. Typing 9 into "12.3 " moves 1 to the second
    // place, 2 over the dot and 3 to the end, which gives "91.23" and uses up the trailing blank.
    // In "12.34" two Rights lead from 0 over 1 to 3; Backspace then steps back over the dot,
    // deletes the 2 and leaves "13.4 " with the cursor at 1.
    const std::vector<MaskCase> cases = {
        {"typing into an empty field", "xxxxx", "", false, "ab", "ab   ", 2},
        {"x and l take anything", "xl", "", false, "#?", "#?", 2},
        {"X and L upper-case, CP437 letters too", "XXXXXXXXL", "", false, "äöüéåçæaz"_cp, "ÄÖÜÉÅÇÆAZ"_cp, 9},
        {"X keeps what is no letter", "XXX", "", false, "ß1-"_cp, "ß1-"_cp, 3},
        {"# takes digits and the minus sign", "#####", "", false, "1a-2 .", "1-2  ", 3},
        {"? takes J, N, Y upper-cased", "????", "", false, "jxnYa", "JNY ", 3},
        {"@ takes digits only", "@@@", "", false, "1-x2", "12 ", 2},
        {"fixed text is skipped and stands in the text", "@@.@@.@@@@ ", "", false, "24121994", "24.12.1994 ", 11},
        {"a longer text is cut, fixed characters put in", "@@.@@", "24x12 extra", false, "", "24.12", 0},
        {"insert pushes a trailing blank out", "xxx", "ab", false, "z", "zab", 1},
        {"insert into a full field changes nothing", "xxx", "abc", false, "z", "abc", 0},
        {"insert shifts only editable positions", "@@.@@", "12.3", false, "9", "91.23", 1},
        {"Ins switches to overwrite", "xxx", "abc", false, I + "z", "zbc", 1},
        {"Ins twice is insert again", "xxx", "ab", false, I + I + "z", "zab", 1},
        {"typing at the end of a full field does nothing", "xxx", "abc", false, E + "z", "abc", 3},
        {"Backspace at the start does nothing", "xxx", "abc", false, B, "abc", 0},
        {"Backspace after the end deletes the last", "xxx", "abc", false, E + B, "ab ", 2},
        {"Backspace steps over fixed text", "@@.@@", "12.34", false, R + R + B, "13.4 ", 1},
        {"Del pulls blanks in", "xxxx", "abcd", false, D, "bcd ", 0},
        {"Del on the last position", "xxx", "abc", false, E + L + D, "ab ", 2},
        {"Del after the end does nothing", "xxx", "abc", false, E + D, "abc", 3},
        {"Del keeps fixed text in place", "@@.@@", "12.34", false, D, "23.4 ", 0},
        {"Left at the start stays", "xxx", "abc", false, L + L, "abc", 0},
        {"Right stops after the end", "xx", "ab", false, R + R + R + R, "ab", 2},
        {"End goes after the last non-blank", "xxxxx", "ab", false, E, "ab   ", 2},
        {"Home goes to the first editable position", ".@@", "", false, E + H + "7", ".7 ", 2},
        {"replace_all opens at the end", "xxxx", "ab", true, "", "ab  ", 2},
        {"replace_all: the first character replaces the text", "xxxx", "abcd", true, "z", "z   ", 1},
        {"replace_all: a refused character keeps the text", "@@@", "123", true, "a", "123", 3},
        {"replace_all ends with a cursor key", "xxxx", "abc", true, L + "z", "abzc", 3},
        {"a mask without editable positions", "--", "", false, "a" + H + D + B, "--", 2},
        {"Ctrl+Y empties the field and goes to its start", "xxxxxxxxxxxx", "oma", false, E + Y, "            ", 0},
        {"Ctrl+Y, then a new term", "xxxxxx", "oma", false, E + Y + "k\xe4the", "k\xe4the ", 5},
        {"Ctrl+Y keeps fixed text", "@@.@@.@@@@", "24.12.1994", false, E + Y + "01", "01.  .    ", 3},
        {"Ctrl+Y ends replace_all", "xxxx", "abcd", true, Y + "z", "z   ", 1},
    };
    for (const MaskCase& c : cases) {
        FieldEdit f = field_start(c.mask, c.text, c.replace_all);
        // A refused character or a Backspace at the start must also return true: the key was
        // handled, though the field stays the same.
        for (char k : c.keys) EXPECT_TRUE(field_key(f, key_of(k))) << c.what;
        EXPECT_EQ(f.text, c.expected) << c.what;
        EXPECT_EQ(f.pos, c.expected_pos) << c.what;
        // Whatever was typed or deleted, the text keeps the length of its mask.
        EXPECT_EQ(f.text.size(), c.mask.size()) << c.what;
    }
}

TEST(FieldEdit, CtrlYDoesNothingInAPageOfText) {
    FieldEdit f = field_start("xxxx", "abcd", false);
    // With clear_key off, field_key hands Ctrl+Y back as not handled.
    f.clear_key = false;
    // From the middle of the field, a wrongly done clearing would show in the position as well as
    // in the text.
    f.pos = 2;
    EXPECT_FALSE(field_key(f, Key{25, 21}));
    EXPECT_EQ(f.text, "abcd");
    EXPECT_EQ(f.pos, 2);
}

TEST(FieldEdit, OtherKeysAreNotEditing) {
    // The last key is Ctrl+N, whose ASCII code 14 is not zero; having an ASCII code is not enough
    // for a key to be typed.
    for (Key k : {keys::enter, keys::esc, keys::tab, keys::up, keys::down, keys::pgup, keys::f1, Key{14, 49}}) {
        FieldEdit f = field_start("xxx", "abc", false);
        f.pos = 1;
        EXPECT_FALSE(field_key(f, k)) << int(k.ascii) << "/" << int(k.scan);
        EXPECT_EQ(f.text, "abc");
        EXPECT_EQ(f.pos, 1);
    }
}

// A key without room changes nothing and is told apart from one that fits;
// a refused character is no matter of room.
TEST(FieldEdit, AKeyWithoutRoomChangesNothing) {
    struct Case {
        const char* what;
        std::string mask, text;
        bool insert;
        int pos;
        char key;
        bool fits;
        std::string expected;
    };
    // Insert needs a blank in the last editable position, because that character is pushed out:
    // "abc " takes a z at the start, "abcd" does not. Overwrite needs only a position under the
    // cursor, so it fails just at the end. The refused letter counts as fitting, although it
    // leaves the text alone.
    const std::vector<Case> cases = {
        {"insert at the start of a full line", "xxxx", "abcd", true, 0, 'z', false, "abcd"},
        {"insert in the middle of a full line", "xxxx", "abcd", true, 2, 'z', false, "abcd"},
        {"insert before a trailing blank", "xxxx", "abc", true, 0, 'z', true, "zabc"},
        {"at the end of a full line", "xxxx", "abcd", true, 4, 'z', false, "abcd"},
        {"overwrite at the end of a full line", "xxxx", "abcd", false, 4, 'z', false, "abcd"},
        {"overwrite within a full line", "xxxx", "abcd", false, 3, 'z', true, "abcz"},
        {"insert among fixed text with a full tail", "@@.@@", "12.34", true, 0, '9', false, "12.34"},
        {"insert among fixed text with a blank tail", "@@.@@", "12.3", true, 0, '9', true, "91.23"},
        {"a refused character is no lack of room", "@@@@", "1234", true, 1, 'a', true, "1234"},
    };
    for (const Case& c : cases) {
        FieldEdit f = field_start(c.mask, c.text, false);
        // field_start chooses the mode and the position itself, so the values of the case must be
        // set after it.
        f.insert = c.insert;
        f.pos = c.pos;
        // The question about room comes first, since field_key may change the field it is asked
        // about.
        EXPECT_EQ(field_key_fits(f, ch(c.key)), c.fits) << c.what;
        EXPECT_TRUE(field_key(f, ch(c.key))) << c.what;
        EXPECT_EQ(f.text, c.expected) << c.what;
        if (!c.fits) {
            EXPECT_EQ(f.pos, c.pos) << c.what;
        }
    }
    // These keys put no character in, so even a full field has room for them. That includes Enter,
    // which field_key does not handle.
    for (Key k : {keys::home, keys::backspace, keys::del, keys::enter}) {
        FieldEdit f = field_start("xx", "ab", false);
        EXPECT_TRUE(field_key_fits(f, k)) << "editing keys always fit";
    }
}

// Several characters at once: all of them or none.
TEST(FieldEdit, TextIsTypedOnlyWhenAllOfItFits) {
    struct Case {
        const char* what;
        std::string mask, text;
        bool insert, replace_all;
        int pos;
        std::string chars;
        bool typed;
        std::string expected;
        int expected_pos;
    };
    // Overwriting "abcde" from position 2 uses places 2, 3 and 4 and just fits; from 3 it would
    // need a place 5 that does not exist. With replace_all the old text makes way first, so three
    // characters fit though the cursor stands at the end. In "1a" the digit alone would pass, but
    // the refused letter keeps it out too.
    const std::vector<Case> cases = {
        {"three into three blanks", "xxxxxx", "abc", true, false, 0, "EUR", true, "EURabc", 3},
        {"three into two blanks", "xxxxx", "abc", true, false, 0, "EUR", false, "abc  ", 0},
        {"overwrite up to the end", "xxxxx", "abcde", false, false, 2, "EUR", true, "abEUR", 5},
        {"overwrite past the end", "xxxxx", "abcde", false, false, 3, "EUR", false, "abcde", 3},
        {"replace_all takes the whole width", "xxx", "abc", true, true, 3, "EUR", true, "EUR", 3},
        {"a character the mask refuses", "@@@@", "", true, false, 0, "1a", false, "    ", 0},
        {"nothing always fits", "xx", "ab", true, false, 2, "", true, "ab", 2},
    };
    for (const Case& c : cases) {
        FieldEdit f = field_start(c.mask, c.text, c.replace_all);
        f.insert = c.insert;
        f.pos = c.pos;
        EXPECT_EQ(field_type_text(f, c.chars), c.typed) << c.what;
        EXPECT_EQ(f.text, c.expected) << c.what;
        EXPECT_EQ(f.pos, c.expected_pos) << c.what;
    }
}
