// Pop-up menus driven by scripted keys and clicks.
#include <vector>

#include "toolkit_fixture.h"
#include "ui/text.h"

namespace {

// Distinct colours so every element of the palette can be told apart.
const std::array<int, 15> kPalette = {0xC4, 0x1B, 0x00, 0x1E, 0x1F, 0x1E, 0x6F, 1,
                                      0x19, 0,    0x1A, 0x1F, 0x1B, 0x0F, 0x17};

// 1 N, 2 separator, 3 ä, 4 dimmed, 5 Quit.
const std::string kItems = "<N >Neu anlegen<- ><ä >Ärger melden<Xx>Gesperrt<Q >Quit"_cp;
constexpr int kRow = 5, kCol = 10;

class MenuTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        set_menu_palette(kPalette);
    }
    int run(const std::vector<Key>& ks, int col = kCol) {
        headless_push_keys(ks);
        int c = col;
        return popup_menu(kRow, c, " Test ", kItems);
    }
    // Item number whose row carries the bar colour, 0 for none.
    static int bar_item() {
        for (int i = 1; i <= 5; ++i)
            if (attr_at(kRow + i, kCol + 2) == 0x0F) return i;
        return 0;
    }
};

struct MenuCase {
    const char* what;
    std::vector<Key> keys;
    int expected;
};

}  // namespace

TEST_F(MenuTest, KeysMoveTheBarAndChoose) {
    const std::vector<MenuCase> cases = {
        {"Esc at once leaves on the first item", {keys::esc}, 1},
        {"Down skips the separator", {keys::down, keys::esc}, 3},
        {"Down skips the dimmed item", {keys::down, keys::down, keys::esc}, 5},
        {"Down wraps to the top", {keys::down, keys::down, keys::down, keys::enter}, 1},
        {"Up wraps to the bottom", {keys::up, keys::enter}, 5},
        {"End and Home", {keys::end, keys::home, keys::down, keys::enter}, 3},
        {"a hot key chooses at once", {typed('q')}, 5},
        {"a hot key in upper case", {typed('N')}, 1},
        {"a CP437 hot key, typed in upper case", {typed('\x8E')}, 3},
        {"a CP437 hot key, typed in lower case", {typed('\x84')}, 3},
        {"the hot key of a dimmed item does nothing", {typed('x'), keys::esc}, 1},
        {"the separator's hot key does nothing", {typed('-'), keys::esc}, 1},
        {"an unknown key does nothing", {typed('z'), keys::f2, keys::enter}, 1},
    };
    for (const MenuCase& c : cases) {
        EXPECT_EQ(run(c.keys), c.expected) << c.what;
        EXPECT_EQ(menu_choice, c.expected) << c.what;
        EXPECT_EQ(bar_item(), c.expected) << c.what;
        close_menu();
    }
}

TEST_F(MenuTest, ExitKeysEndOneMenuOnly) {
    set_menu_exit_keys(key_pair(keys::f2) + key_pair(Key{32, 0}));
    EXPECT_EQ(run({keys::down, keys::f2}), 3);
    EXPECT_EQ(last_key_code(), 60);
    close_menu();
    // Space listed with scan 0 matches the space bar whatever its scan code.
    set_menu_exit_keys(key_pair(Key{32, 0}));
    EXPECT_EQ(run({keys::up, keys::space}), 5);
    EXPECT_EQ(last_key_code(), 32);
    close_menu();
    // The list is gone: F2 is ignored by the next menu.
    EXPECT_EQ(run({keys::f2, keys::down, keys::esc}), 3);
    EXPECT_EQ(last_key_code(), 27);
}

TEST_F(MenuTest, DrawsFrameTitleSeparatorAndColours) {
    fill_screen_pattern();
    auto before = screen_copy();
    run({keys::esc});
    // Width: the longest text (12) plus 4.
    EXPECT_EQ(text_at(kRow, kCol, 1), "\xDA");
    EXPECT_EQ(text_at(kRow, kCol + 15, 1), "\xBF");
    EXPECT_EQ(text_at(kRow, kCol + 5, 6), " Test ");
    EXPECT_EQ(attr_at(kRow, kCol + 6), 0x1A);  // title colour
    EXPECT_EQ(attr_at(kRow, kCol), 0x19);      // frame colour
    EXPECT_EQ(text_at(kRow + 2, kCol, 16), "\xC3" + std::string(14, '\xC4') + "\xB4");
    EXPECT_EQ(text_at(kRow + 3, kCol, 16), "\xB3 " + "Ärger melden"_cp + " \xB3");
    EXPECT_EQ(attr_at(kRow + 3, kCol + 2), 0x1B);  // hot key letter (first Ä)
    EXPECT_EQ(attr_at(kRow + 3, kCol + 3), 0x1F);  // item text
    EXPECT_EQ(attr_at(kRow + 4, kCol + 2), 0x17);  // dimmed
    EXPECT_EQ(attr_at(kRow + 1, kCol + 1), 0x0F);  // bar over the whole row
    EXPECT_EQ(attr_at(kRow + 1, kCol + 14), 0x0F);
    EXPECT_EQ(attr_at(kRow + 5, kCol + 2), 0x1B);  // Q of Quit
    // Shadow on the right (palette element 9 is 0 here: none).
    EXPECT_EQ(menu_depth(), 1);
    close_menu();
    EXPECT_EQ(menu_depth(), 0);
    EXPECT_TRUE(screen_copy() == before);
}

TEST_F(MenuTest, HotKeyLetterIsTheFirstOccurrenceInAnyCase) {
    run({keys::esc});
    // "Quit": the hot key Q is the first letter; "Neu anlegen": N first.
    EXPECT_EQ(attr_at(kRow + 5, kCol + 3), 0x1F);
    close_menu();
    int col = kCol;
    headless_push_key(keys::esc);
    popup_menu(kRow, col, "", "<d >Zettel drucken<Q >Quit");
    EXPECT_EQ(text_at(kRow + 1, kCol + 2, 14), "Zettel drucken");
    EXPECT_EQ(attr_at(kRow + 1, kCol + 9), 0x0F);  // under the bar: no hot colour
    close_menu();
    headless_push_keys({keys::down, keys::esc});
    popup_menu(kRow, col, "", "<d >Zettel drucken<Q >Quit");
    EXPECT_EQ(attr_at(kRow + 1, kCol + 9), 0x1B);  // the d of "drucken"
    EXPECT_EQ(attr_at(kRow + 1, kCol + 2), 0x1F);
}

TEST_F(MenuTest, ClicksChooseItemsAndNothingElse) {
    headless_push_click(kRow + 3, kCol + 5);
    EXPECT_EQ(run({}), 3);
    close_menu();
    // Separator, dimmed item, frame and outside: nothing; then Esc.
    headless_push_click(kRow + 2, kCol + 5);
    headless_push_click(kRow + 4, kCol + 5);
    headless_push_click(kRow + 1, kCol);
    headless_push_click(20, 60);
    EXPECT_EQ(run({keys::esc}), 1);
    EXPECT_EQ(zone_count(), 0);  // the menu's zone is gone with the choice
}

TEST_F(MenuTest, MovedLeftAtTheScreenEdge) {
    int col = 75;
    headless_push_key(keys::esc);
    popup_menu(kRow, col, " Test ", kItems);
    EXPECT_EQ(col, 65);  // 16 wide, ending at column 80
    EXPECT_EQ(text_at(kRow, 65, 1), "\xDA");
    EXPECT_EQ(text_at(kRow, 80, 1), "\xBF");
    close_menu();
    // Too tall for the rows below: moved up so the bottom frame is on row 25.
    int c2 = 1;
    headless_push_key(keys::esc);
    popup_menu(22, c2, "", kItems);
    EXPECT_EQ(text_at(25, 1, 1), "\xC0");
    EXPECT_EQ(text_at(19, 1, 1), "\xDA");
}

TEST_F(MenuTest, MenusNestAndRestoreInOrder) {
    fill_screen_pattern();
    auto before = screen_copy();
    run({keys::esc});
    auto with_one = screen_copy();
    int col = kCol + 8;
    headless_push_key(keys::esc);
    popup_menu(kRow + 3, col, "", "<A >Alpha<B >Beta");
    EXPECT_EQ(menu_depth(), 2);
    close_menu();
    EXPECT_TRUE(screen_copy() == with_one);
    close_menu();
    EXPECT_TRUE(screen_copy() == before);
    close_menu();  // one too many changes nothing
    EXPECT_TRUE(screen_copy() == before);
}

TEST_F(MenuTest, ChosenItemPlacesTheInputBox) {
    run({keys::down, keys::enter});
    EXPECT_EQ(last_menu_row(), kRow + 3);
    EXPECT_EQ(last_menu_col(), kCol + 2);
    std::string text = "abc";
    // The script runs dry while the box waits, so it can be looked at.
    EXPECT_THROW(input_box(0, 0, "", text), HeadlessScriptExhausted);
    EXPECT_EQ(text_at(kRow + 4, kCol + 2, 1), "\xDA");
    EXPECT_EQ(text_at(kRow + 5, kCol + 4, 3), "abc");
}

TEST_F(MenuTest, SeparatorsJoinTheFrameOfEveryStyle) {
    struct Case {
        int style;
        std::string line;  // left end, line, right end
    };
    const std::vector<Case> cases = {
        {1, "├─┤"_cp}, {2, "╠═╣"_cp}, {3, "╟─╢"_cp}, {4, "╞═╡"_cp}, {5, "█▄█"_cp},
        {6, "░░░"_cp}, {7, "───"_cp}, {8, "╟─┤"_cp}, {9, "├─╢"_cp}, {0, "   "},
    };
    for (const Case& c : cases) {
        std::array<int, 15> p = kPalette;
        p[7] = c.style;
        set_menu_palette(p);
        run({keys::esc});
        std::string row = text_at(kRow + 2, kCol, 16);
        EXPECT_EQ(row.substr(0, 2) + row.substr(15, 1), c.line.substr(0, 2) + c.line.substr(2)) << c.style;
        close_menu();
    }
}
