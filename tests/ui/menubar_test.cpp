// The menu bar: its layout over a width, and runs driven by scripted keys
// and clicks on the headless screen.
#include "ui/menubar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/globals.h"
#include "menu_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/toolkit/toolkit.h"

namespace {

// Each <...> is one item. The brackets vanish from the displayed line, while the blanks between
// items stay. Two blanks mark a place where the line may be widened: here before "Datensicherung"
// and before "Quit".
const std::string kMainItems = " <Gedankenbox> <Memo> <Notizbuch>  <Datensicherung> <Einstellungen> <P.A.X.>  <Quit> ";

// One layout and what is expected of it. The vectors here count from 0, the arrays of the layout
// from 1, so item i is compared with element i - 1. Columns count from 1 within the display line.
struct LayoutCase {
    std::string name;
    std::string items;
    int width;
    int expected_width;
    std::string line;
    std::vector<int> first, last;  // from item 1 on
    std::vector<std::string> texts;
};

TEST(MenuBarLayout, LaysOutItemsOverTheWidth) {
    // Without its brackets the main menu is 71 columns wide, so 74 leaves three blanks to hand
    // out: two go to the gap before "Datensicherung", which moves it from column 30 to 32, and one
    // to the gap before "Quit". Where spreading stops early, the rest is padded on the right: "j"
    // moves from column 20 to 37, and 38 to 40 are filled with blanks. An empty item has its last
    // column one before its first.
    const std::vector<LayoutCase> cases = {
        {"main menu over 74 columns",
         kMainItems,
         74,
         74,
         " Gedankenbox Memo Notizbuch    Datensicherung Einstellungen P.A.X.   Quit ",
         {2, 14, 19, 32, 47, 61, 70},
         {12, 17, 27, 45, 59, 66, 73},
         {"Gedankenbox", "Memo", "Notizbuch", "Datensicherung", "Einstellungen", "P.A.X.", "Quit"}},
        {"line already as wide as the bar is not spread", "<Ab>  <Cd>", 6, 6, "Ab  Cd", {1, 5}, {2, 6}, {"Ab", "Cd"}},
        {"too narrow a width grows to the line", "<Ab>  <Cd>", 4, 6, "Ab  Cd", {1, 5}, {2, 6}, {"Ab", "Cd"}},
        {"without a double blank only padded on the right",
         "<Ab> <Cd>",
         10,
         10,
         "Ab Cd     ",
         {1, 4},
         {2, 5},
         {"Ab", "Cd"}},
        {"one double blank takes all the space",
         "<A>  <B>",
         20,
         20,
         "A                  B",
         {1, 20},
         {1, 20},
         {"A", "B"}},
        {"a trailing double blank widens the end", "<Ab>  ", 10, 10, "Ab        ", {1}, {2}, {"Ab"}},
        {"leading blanks widen before the first item", "  <Ab> <Cd>", 9, 9, "    Ab Cd", {5, 8}, {6, 9}, {"Ab", "Cd"}},
        {"spreading stops after fifteen passes",
         "<a> <b> <c> <d> <e> <f> <g> <h> <i>  <j>",
         40,
         40,
         "a b c d e f g h i                   j   ",
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 37},
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 37},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        {"code page 437 texts",
         "<"_cp + "Übersicht"_cp + ">  <Ende>",
         16,
         16,
         "Übersicht"_cp + "   Ende",
         {1, 13},
         {9, 16},
         {"Übersicht"_cp, "Ende"}},
        {"no items", "", 5, 5, "     ", {}, {}, {}},
        {"an empty item", "<>  <A>", 4, 4, "   A", {1, 4}, {0, 4}, {"", "A"}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout writes the width back: a request of 4 for the six columns of "Ab  Cd" returns
        // as 6. The copy keeps the case itself unchanged.
        int width = c.width;
        MenuBarLayout layout = menu_bar_layout(c.items, width);
        EXPECT_EQ(width, c.expected_width);
        EXPECT_EQ(layout.line, c.line);
        // The count must match before the loop runs, as the loop uses it to index the expected
        // vectors.
        ASSERT_EQ(layout.count, int(c.first.size()));
        for (int i = 1; i <= layout.count; ++i) {
            EXPECT_EQ(layout.first[i], c.first[i - 1]) << "item " << i;
            EXPECT_EQ(layout.last[i], c.last[i - 1]) << "item " << i;
            EXPECT_EQ(layout.texts[i], c.texts[i - 1]) << "item " << i;
        }
    }
}

// Brackets that are unclosed, stray or nested must still give a line of exactly the returned width
// and no item text longer than that line. Which items come out of such text is left open.
TEST(MenuBarLayout, MalformedItemsNeverReachOutsideTheLine) {
    const std::vector<std::string> items = {"<abc", ">>>", "<a<b>", "<<<<", "abc>  <", "<        >"};
    for (const std::string& text : items) {
        SCOPED_TRACE(text);
        int width = 12;
        MenuBarLayout layout = menu_bar_layout(text, width);
        EXPECT_EQ(int(layout.line.size()), width);
        // Element 0 of texts is unused, hence one more element than items. The loop below relies
        // on this size.
        ASSERT_EQ(int(layout.texts.size()), layout.count + 1);
        for (int i = 1; i <= layout.count; ++i) EXPECT_LE(layout.texts[i].size(), layout.line.size());
    }
}

// The bar at the main loop's place: row 23, column 4, 74 columns.
class MenuBarRun : public HeadlessMenuTest {
protected:
    static constexpr int kRow = 23, kCol = 4;
    // The three attributes differ, so the attribute of a cell alone tells whether it belongs to
    // the bar's ground, the item under the bar or the chosen item.
    static constexpr int kBar = 0x70, kCurrent = 0x1F, kChosen = 0x4E;

    // The width is a fresh local variable, so each run starts from 74 again. index and result
    // carry state in both directions: index is the starting item and the answer, and result can
    // hold an Enter for the bar on entry.
    void run(const std::string& items, int& index, int mouse_mode = 0, const std::string& exit_keys = "") {
        int width = 74;
        run_menu_bar(kRow, kCol, width, items, index, kBar, kCurrent, kChosen, mouse_mode, exit_keys, result);
    }

    // A "\r" left here before a run acts as an Enter already pressed, so the content matters on
    // entry too.
    std::string result;  // the bar's menu_result

    // Attribute of the bar's cell at a column of the display line.
    static int attr_at(int line_col) { return headless_row_attrs(kRow)[size_t(kCol + line_col - 2)]; }
};

// A run that ends by itself. A positive index means the item was chosen and result is its text; a
// negative one means the bar was left on that item and result is the text of the key.
struct KeyRunCase {
    std::string name;
    std::string items;
    int start;
    std::vector<Key> keys;
    int index;
    std::string result;
};

// Keys that end the bar. The bar empties the keyboard buffer after every key
// it reads, so a test gives it one key.
TEST_F(MenuBarRun, KeysThatChoose) {
    // The sign of the index lets a caller go on where the user left: Esc on item 3 gives -3, and a
    // negative index passed in starts on its item again. An index of 9 with seven items falls back
    // to item 1. Key code 0x84 is a small a with umlaut in code page 437, so matching without
    // regard to case goes beyond ASCII.
    const std::vector<KeyRunCase> cases = {
        {"Enter chooses the current item", kMainItems, 3, {keys::enter}, 3, "Notizbuch"},
        {"a letter of exactly one item chooses it", kMainItems, 1, {Key{'m', 50}}, 2, "Memo"},
        {"upper-case letters match too", kMainItems, 1, {Key{'E', 18}}, 5, "Einstellungen"},
        {"Enter queued without a scan code", kMainItems, 6, {Key{13, 0}}, 6, "P.A.X."},
        {"a negative index starts on its item", kMainItems, -4, {keys::enter}, 4, "Datensicherung"},
        {"an index past the end starts on the first", kMainItems, 9, {keys::enter}, 1, "Gedankenbox"},
        {"Esc leaves with minus the item and the key", kMainItems, 3, {keys::esc}, -3, "\x1b"},
        {"a letter with umlaut matches its item",
         " <"_cp + "Änderung"_cp + "> <Alt> ",
         2,
         {Key{0x84, 40}},
         1,
         "Änderung"_cp},
    };
    for (const KeyRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        headless_push_keys(c.keys);
        // Clears the text of the previous case, which would otherwise go into the next run as
        // input.
        result.clear();
        int index = c.start;
        run(c.items, index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(result, c.result);
    }
}

// The run does not return here, so index cannot tell where the bar stands. The position is read
// from the colours of the row instead.
struct MoveCase {
    std::string name;
    std::string items;
    int start;
    Key key;
    int first_col, last_col;  // of the item now under the bar, in the display line
};

// Keys that only move: the bar waits for the next key (the script runs out)
// with the new item under the bar.
TEST_F(MenuBarRun, KeysThatMove) {
    // The display line has "Adresse" in columns 2 to 8, "Brief" in 10 to 14 and "Anruf" in 16 to
    // 20. The letter A fits the first and the third, so it moves from one to the other instead of
    // choosing.
    const std::string same_letter = " <Adresse> <Brief> <Anruf> ";
    const std::vector<MoveCase> cases = {
        {"a letter of two items moves to the next one", same_letter, 1, Key{'a', 30}, 16, 20},
        {"the next match wraps round", same_letter, 3, Key{'A', 30}, 2, 8},
        {"a letter of no item stays", kMainItems, 2, Key{'z', 44}, 14, 17},
        {"Right steps on", kMainItems, 1, keys::right, 14, 17},
        {"Space steps on", kMainItems, 2, keys::space, 19, 27},
        {"Right on the last item wraps to the first", kMainItems, 7, keys::right, 2, 12},
        {"Left steps back", kMainItems, 3, keys::left, 14, 17},
        {"Left on the first item wraps to the last", kMainItems, 1, keys::left, 70, 73},
        {"an extended key not listed stays", kMainItems, 2, keys::f1, 14, 17},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        headless_push_key(c.key);
        int index = c.start;
        // Running out of keys proves that the bar asked for another one, so the key only moved it
        // or did nothing.
        EXPECT_THROW(run(c.items, index), HeadlessScriptExhausted) << "the key ended the bar";
        // The whole line is checked, so the item the bar has left must be back in the bar's colour
        // and just one item may be highlighted.
        for (int col = 1; col <= 74; ++col) {
            bool under_bar = col >= c.first_col && col <= c.last_col;
            ASSERT_EQ(attr_at(col), under_bar ? kCurrent : kBar) << "column " << col;
        }
    }
}

// The exit keys are passed as one string of key pairs. An exit key gives minus the current item,
// as Esc does, with the pair as the result. The character '<' has code 60, the same as the scan
// code of F2, and so leaves the bar as F2 does.
TEST_F(MenuBarRun, ExitKeysLeaveWithTheirKeyText) {
    const std::string exits = key_pair(keys::f1) + key_pair(keys::f2);
    // The expected texts begin with a NUL character, so their length of 2 is given explicitly;
    // without it the string would end at once and be empty.
    const std::vector<KeyRunCase> cases = {
        {"F1", kMainItems, 2, {keys::f1}, -2, std::string("\0;", 2)},
        {"F2", kMainItems, 3, {keys::f2}, -3, std::string("\0<", 2)},
        {"a typed < counts as F2", kMainItems, 5, {Key{'<', 86}}, -5, std::string("\0<", 2)},
        {"a queued < counts as F2", kMainItems, 1, {Key{'<', 0}}, -1, std::string("\0<", 2)},
    };
    for (const KeyRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        headless_push_keys(c.keys);
        int index = c.start;
        run(c.items, index, 0, exits);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(result, c.result);
        // The last key code is 59 for F1 and 60 for F2, and a '<' reports 60 too, so code that
        // asks later cannot tell it from F2.
        EXPECT_EQ(last_key_code(), c.keys.back() == keys::f1 ? 59 : 60);
    }
}

// The chosen colour stays on screen after the bar has ended, so the user sees the choice while the
// item's own work begins.
TEST_F(MenuBarRun, ChosenItemIsShownInTheChosenColour) {
    headless_push_key(keys::enter);
    int index = 2;
    run(kMainItems, index);
    ASSERT_EQ(index, 2);
    EXPECT_EQ(row_text(kRow, kCol, 74), " Gedankenbox Memo Notizbuch    Datensicherung Einstellungen P.A.X.   Quit ");
    for (int c = 14; c <= 17; ++c) EXPECT_EQ(attr_at(c), kChosen) << "column " << c;
    // Column 13 is the blank right before "Memo": the colour covers the item's text only, not the
    // blanks around it.
    EXPECT_EQ(attr_at(13), kBar);
    EXPECT_EQ(attr_at(2), kBar);
    EXPECT_EQ(attr_at(74), kBar);
}

// Leaving is not choosing: the item keeps the colour of the moving bar and does not take the
// chosen one.
TEST_F(MenuBarRun, EscLeavesTheItemUnderTheBarInTheCurrentColour) {
    headless_push_key(keys::esc);
    int index = 7;
    run(kMainItems, index);
    ASSERT_EQ(index, -7);
    for (int c = 70; c <= 73; ++c) EXPECT_EQ(attr_at(c), kCurrent) << "column " << c;
    EXPECT_EQ(attr_at(2), kBar);
}

// The "\r" in result stands for an Enter, so the bar chooses item 2 at once. The queued Esc is a
// probe: if the bar read it, the index would come back as -2 and no key would be pending.
TEST_F(MenuBarRun, EnterOnEntryChoosesWithoutReadingAKey) {
    headless_push_key(keys::esc);
    result = "\r";
    int index = 2;
    run(kMainItems, index, 2);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(result, "Memo");
    EXPECT_EQ(headless_pending(), 1u) << "the bar read a key";
    for (int c = 14; c <= 17; ++c) EXPECT_EQ(attr_at(c), kChosen) << "column " << c;
    EXPECT_EQ(attr_at(2), kBar) << "no moving bar on the first item";
    EXPECT_EQ(zone_count(), 0) << "the bar's zone stayed";
}

// In mouse mode 2 the pointer waits on the middle of the current item.
TEST_F(MenuBarRun, PointerIsAimedAtTheCurrentItem) {
    struct Case {
        int index;
        int first, last;  // the item's columns in the display line
    };
    // Item 5 covers line columns 47 to 59, its middle is 53, and as the bar begins at screen
    // column 4 the pointer belongs at 56. The middle of item 7 is 71.5, which rounds up to 72 and
    // gives screen column 75.
    for (const Case& c : std::vector<Case>{{1, 2, 12}, {5, 47, 59}, {7, 70, 73}}) {
        SCOPED_TRACE(c.index);
        int index = c.index;
        EXPECT_THROW(run(kMainItems, index, 2), HeadlessScriptExhausted);
        int row = 0, col = 0;
        headless_pointer(row, col);
        EXPECT_EQ(row, kRow);
        EXPECT_EQ(col, int(std::lround((c.first + c.last) / 2.0)) + kCol - 1);
        // The run was ended by an exception and not by a key, so mouse zones still registered are
        // dropped here before the next case counts on a clean start.
        drop_mouse_zones(zone_count());
    }
}

// Screen column 24 is line column 21, as the bar begins at column 4. One click both moves to the
// item and chooses it; no Enter is needed. After a normal end the bar has taken its mouse zones
// back.
TEST_F(MenuBarRun, ClickOnAnItemChoosesIt) {
    headless_push_click(kRow, kCol + 20);  // inside "Notizbuch" (line columns 19-27)
    int index = 1;
    run(kMainItems, index, 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(result, "Notizbuch");
    EXPECT_EQ(zone_count(), 0);
}

// The gap between the two items covers line columns 28 to 31. A click there neither chooses nor
// moves: the bar keeps waiting until the script runs out, with item 2 still highlighted.
TEST_F(MenuBarRun, ClickBetweenItemsChangesNothing) {
    headless_push_click(kRow, kCol + 28);  // blank line column 30, between "Notizbuch" and "Datensicherung"
    int index = 2;
    EXPECT_THROW(run(kMainItems, index, 2), HeadlessScriptExhausted);
    for (int c = 14; c <= 17; ++c) EXPECT_EQ(attr_at(c), kCurrent) << "column " << c;
    EXPECT_EQ(attr_at(30), kBar);
}

// As long as the item text is the same, the layout of the first run is used again, even when
// another width is asked for.
TEST_F(MenuBarRun, KeepsItsLayoutForTheSameItems) {
    result = "\r";
    int index = 1;
    run(kMainItems, index);
    // The dots wipe out the first drawing and show how far the second one reaches. A bar of 78
    // columns from column 4 on would cover the dots in columns 78 to 80; the kept one of 74 ends
    // at column 77.
    fill_area(kRow, 1, 1, 80, '.', 0x07);
    // The first run replaced the "\r" with the chosen text, so it is set again; without it the
    // second run would wait for a key.
    result = "\r";
    int wider = 78;
    run_menu_bar(kRow, kCol, wider, kMainItems, index, kBar, kCurrent, kChosen, 0, "", result);
    EXPECT_EQ(row_text(kRow, kCol, 74), " Gedankenbox Memo Notizbuch    Datensicherung Einstellungen P.A.X.   Quit ");
    EXPECT_EQ(row_text(kRow, kCol + 74, 3), "...");
}

// The control codes 19 (Ctrl-S) and 20 (Ctrl-T) switch the sound on and off while the bar keeps
// running, so both runs end only when the script is empty.
TEST_F(MenuBarRun, CtrlSAndCtrlTSwitchTheSound) {
    program.sound_enabled = false;
    headless_push_key(Key{19, 31});
    int index = 1;
    EXPECT_THROW(run(kMainItems, index), HeadlessScriptExhausted);
    EXPECT_TRUE(program.sound_enabled);
    headless_push_key(Key{20, 20});
    EXPECT_THROW(run(kMainItems, index), HeadlessScriptExhausted);
    EXPECT_FALSE(program.sound_enabled);
}

}  // namespace

namespace {

// Without items there is nothing to choose, even with an Enter handed in through result. The bar
// returns at once, empties result and leaves index and screen alone.
TEST_F(MenuBarRun, NoItemsDrawNothingAndKeepTheIndex) {
    const std::string before = headless_dump();
    result = "\r";
    int index = 2;
    run("", index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(result, "");
    EXPECT_EQ(headless_dump(), before);
}

}  // namespace
