// The input box, single fields, forms and buttons on the screen.
#include <vector>

#include "platform/terminal/keydecode.h"
#include "toolkit_fixture.h"

namespace {

// The tests put keys, events or clicks into the queue of the headless terminal, then call
// input_box, edit_field or edit_form, which read them until a key ends the editing. After that
// they check the texts written back, last_key_code and the screen. Input must therefore be queued
// before the call; when the queue runs dry, HeadlessScriptExhausted is thrown, which some tests
// use to look at a box that is still open. The palette below supplies the attributes the screen
// checks expect.
const std::array<int, 15> kPalette = {0xC4, 0x1B, 0x00, 0x1E, 0x1F, 0x1E, 0x6F, 1,
                                      0x19, 0,    0x1A, 0x1F, 0x1B, 0x0F, 0x17};

// The field flag outlasts a call, so each test starts with it at 0. The palette goes in after the
// base set-up.
class FormTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        set_menu_palette(kPalette);
        set_field_flag(0);
    }
};

}  // namespace

TEST_F(FormTest, InputBoxDrawsTitleAndField) {
    fill_screen_pattern();
    std::string text = "Suche     ";
    // No key is queued, so the box is drawn and then throws on its first read, which leaves it on
    // the screen for the checks below.
    EXPECT_THROW(input_box(6, 20, " Suchbegriff ", text), HeadlessScriptExhausted);
    // 10 characters of field, 13 of title: 17 wide with the frame.
    EXPECT_EQ(text_at(6, 20, 17), "┌─ Suchbegriff ─┐"_cp);
    EXPECT_EQ(text_at(7, 20, 17), "│ Suche         │"_cp);
    EXPECT_EQ(attr_at(7, 22), 0x0F);  // the field in the bar colour
    // The ten characters of the field take columns 22 to 31; column 32 is the first one after
    // them.
    EXPECT_EQ(attr_at(7, 32), 0x1F);
    EXPECT_EQ(attr_at(6, 20), 0x19);
    EXPECT_EQ(vscreen.cursor_row, 7);
    EXPECT_EQ(vscreen.cursor_col, 22);
}

TEST_F(FormTest, InputBoxWritesBackOnEnterEscAndExitKeys) {
    struct Case {
        const char* what;
        std::string exit_keys;
        std::vector<Key> keys;
        std::string expected;
        // A key with an ASCII code is reported by that code, such as 13 for Enter, and a key
        // without one by its scan code, such as 73 for PgUp.
        int code;
    };
    // The order matters: the case that ignores PgUp follows the one that made it an exit key, and
    // so shows that the list is gone after one box. The ignored PgUp does not end the offer
    // either, since the 1 still replaces "abc".
    const std::vector<Case> cases = {
        {"Enter", "", {typed('x'), typed('y'), keys::enter}, "xy   ", 13},
        {"Esc writes back too", "", {keys::end, typed('!'), keys::esc}, "abc! ", 27},
        {"an exit key", key_pair(keys::pgup), {keys::del, keys::pgup}, "bc   ", 73},
        {"exit keys are for one box: PgUp ignored", "", {keys::pgup, typed('1'), keys::enter}, "1    ", 13},
        {"Up and Down do not end it", "", {keys::down, keys::up, keys::enter}, "abc  ", 13},
        {"Ctrl+Y empties it for a new term", "", {keys::end, Key{25, 21}, typed('z'), keys::enter}, "z    ", 13},
    };
    for (const Case& c : cases) {
        fill_screen_pattern();
        auto before = screen_copy();
        if (!c.exit_keys.empty()) set_input_exit_keys(c.exit_keys);
        std::string text = "abc  ";
        headless_push_keys(c.keys);
        input_box(10, 10, " T ", text);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(last_key_code(), c.code) << c.what;
        // Closing the box must bring back the pattern drawn underneath it.
        EXPECT_TRUE(screen_copy() == before) << c.what;
        EXPECT_EQ(window_depth(), 0) << c.what;
    }
}

// The box offers its text as the convention of every dialog has it: the
// first character typed replaces it, a cursor or editing key keeps it.
TEST_F(FormTest, InputBoxReplacesAnOfferedTextWithTheFirstCharacterTyped) {
    struct Case {
        const char* what;
        std::string offered;
        std::vector<Key> keys;
        std::string expected;
    };
    auto word = [](const std::string& w) {
        std::vector<Key> ks;
        for (char c : w) ks.push_back(typed(c));
        ks.push_back(keys::enter);
        return ks;
    };
    std::vector<Key> right_x = {keys::right, typed('x'), keys::enter};
    // The cursor starts on the first character, so Right and then x gives "hxaus". An empty key
    // list stands for a typed euro sign, which is queued below as decoder events.
    const std::vector<Case> cases = {
        {"typed over", "haus    ", word("garten"), "garten  "},
        {"Right, then typed", "haus    ", right_x, "hxaus   "},
        {"Home, then typed", "haus    ", {keys::home, typed('x'), keys::enter}, "xhaus   "},
        {"End, then typed", "haus    ", {keys::end, typed('x'), keys::enter}, "hausx   "},
        {"Del edits the text", "haus    ", {keys::del, keys::enter}, "aus     "},
        {"Backspace at the start keeps it", "haus    ", {keys::backspace, typed('x'), keys::enter}, "xhaus   "},
        {"Ctrl+Y empties it", "haus    ", {Key{25, 21}, keys::enter}, "        "},
        {"an empty box just takes the text", "        ", word("garten"), "garten  "},
        {"a character standing for several replaces it too", "haus    ", {}, "EUR     "},
    };
    for (const Case& c : cases) {
        std::string text = c.offered;
        if (c.keys.empty()) {
            // The euro sign has no CP437 byte and cannot be queued as a plain character key. The
            // decoder makes the events a terminal would deliver.
            KeyDecoder d;
            keydecode_init(d);
            for (const InputEvent& ev : keydecode_all(d, "€")) headless_push_event(ev);
            headless_push_key(keys::enter);
        } else {
            headless_push_keys(c.keys);
        }
        input_box(10, 10, " T ", text);
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST_F(FormTest, FieldFlagStartsAtTheEndAndReplaces) {
    set_field_flag(1);
    std::string text = "alt  ";
    headless_push_keys({typed('n'), typed('e'), typed('u'), keys::enter});
    input_box(10, 10, "", text);
    EXPECT_EQ(text, "neu  ");
    std::string t2 = "alt  ";
    headless_push_keys({typed('!'), keys::enter});
    input_box(10, 10, "", t2);  // the flag stays until set again
    EXPECT_EQ(t2, "!    ");
    set_field_flag(0);
    std::string t3 = "alt  ";
    // End comes first to keep the offered text; a plain ! would replace it.
    headless_push_keys({keys::end, typed('!'), keys::enter});
    input_box(10, 10, "", t3);
    EXPECT_EQ(t3, "alt! ");
}

TEST_F(FormTest, InputBoxFitsOnTheScreen) {
    std::string text(30, 'a');
    // Thirty characters from column 70 would run past column 80, so the box has to move left and
    // up until its last column and row lie on the edge of the screen.
    EXPECT_THROW(input_box(24, 70, "", text), HeadlessScriptExhausted);
    WindowRect r = top_window();
    EXPECT_EQ(r.col + r.width - 1, 80);
    EXPECT_EQ(r.row + r.height - 1, 25);
}

TEST_F(FormTest, EditFieldEndsOnMovesAndExitKeys) {
    struct Case {
        std::vector<Key> keys;
        std::string exit_keys;
        int code;
    };
    // Tab, the arrows up and down, the page keys and F1 end a single field without being asked
    // for. F2 does so only as an exit key and is otherwise passed over. Exit keys are looked at
    // before editing, so Left can end the field instead of moving the cursor.
    const std::vector<Case> cases = {
        {{keys::enter}, "", 13},
        {{keys::esc}, "", 27},
        {{keys::tab}, "", 9},
        {{keys::up}, "", 72},
        {{keys::down}, "", 80},
        {{keys::pgup}, "", 73},
        {{keys::pgdn}, "", 81},
        {{keys::f1}, "", 59},
        {{keys::f2, keys::enter}, "", 13},  // F2 is not an ending key
        {{keys::f2}, key_pair(keys::f2), 60},
        {{keys::left}, key_pair(keys::left), 75},  // an exit key wins over editing
    };
    for (const Case& c : cases) {
        if (!c.exit_keys.empty()) set_form_exit_keys(c.exit_keys);
        std::string text = "24.12.1994 ";
        headless_push_keys(c.keys);
        edit_field(3, 3, "@@.@@.@@@@ ", text, 0x1F);
        EXPECT_EQ(last_key_code(), c.code) << c.code;
        EXPECT_EQ(text, "24.12.1994 ");
    }
    std::string date = "          ";
    // The mask refuses the x and the cursor skips the dots, so the eight digits fill the date.
    headless_push_keys(typed_all("3112x2026"));
    headless_push_key(keys::enter);
    edit_field(3, 3, "@@.@@.@@@@ ", date, 0x1F);
    EXPECT_EQ(date, "31.12.2026 ");
    EXPECT_EQ(text_at(3, 3, 11), "31.12.2026 ");
    EXPECT_EQ(attr_at(3, 3), 0x1F);
}

TEST_F(FormTest, TwoFieldFormMovesAndReportsTheLastField) {
    // Fields count from 1; entry 0 of each list is only a filler.
    std::vector<int> rows{0, 5, 6}, cols{0, 10, 10};
    std::vector<std::string> masks{"", "XXXX", "@@"};
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::string exit_keys;
        std::string first, second;
        int current;
        int code;
    };
    // Typed characters go in before the old text, as in "Aabc", and only they are upper-cased by
    // the mask. An exit key wins over moving: Down as an exit key leaves current at 1 and reports
    // 80. The exit pair for Ctrl+N is 14 and 0 while the key itself carries scan code 49, so the
    // ASCII code alone decides.
    const std::vector<Case> cases = {
        {"Tab moves on", {typed('a'), keys::tab, typed('1'), keys::esc}, "", "Aabc", "17", 2, 27},
        {"Down and Up", {keys::down, typed('2'), keys::up, typed('b'), keys::esc}, "", "Babc", "27", 1, 27},
        {"Enter moves on and wraps", {keys::enter, keys::enter, typed('c'), keys::esc}, "", "Cabc", "7 ", 1, 27},
        {"Up wraps to the last field", {keys::up, keys::del, keys::esc}, "", "abc ", "  ", 2, 27},
        {"Down as an exit key ends on the first field",
         {typed('d'), keys::down},
         key_pair(keys::down),
         "Dabc",
         "7 ",
         1,
         80},
        {"Ctrl+N as an ASCII exit key", {keys::tab, Key{14, 49}}, std::string{char(14), char(0)}, "abc ", "7 ", 2, 14},
        {"Ctrl+Y empties the field it is typed in", {keys::tab, Key{25, 21}, keys::esc}, "", "abc ", "  ", 2, 27},
        {"a page of text keeps its line at Ctrl+Y", {Key{25, 21}, keys::esc}, "page", "abc ", "7 ", 1, 27},
    };
    for (const Case& c : cases) {
        // The form writes into its lists, so each case needs fresh ones. The short entries come
        // back filled with blanks to the length of their masks.
        std::vector<std::string> texts{"", "abc", "7"};
        int current = 1;
        // The word "page" in this column is no list of keys but asks for the page-of-text mode, in
        // which Ctrl+Y leaves the line alone.
        if (c.exit_keys == "page") set_form_page_of_text();
        else if (!c.exit_keys.empty()) set_form_exit_keys(c.exit_keys);
        headless_push_keys(c.keys);
        edit_form(2, current, rows, cols, masks, texts, 0x1E);
        EXPECT_EQ(texts[1], c.first) << c.what;
        EXPECT_EQ(texts[2], c.second) << c.what;
        EXPECT_EQ(current, c.current) << c.what;
        EXPECT_EQ(last_key_code(), c.code) << c.what;
        EXPECT_EQ(text_at(5, 10, 4), texts[1]) << c.what;
        EXPECT_EQ(text_at(6, 10, 2), texts[2]) << c.what;
    }
}

TEST_F(FormTest, FormStartsOnTheGivenFieldAndSurvivesShortLists) {
    std::vector<int> rows{0, 5, 6, 7}, cols{0, 10, 10, 10};
    std::vector<std::string> masks{"", "xx", "xx", "xx"};
    std::vector<std::string> texts{"", "aa", "bb", "c"};
    int current = 3;
    headless_push_keys({typed('z'), keys::esc});
    edit_form(3, current, rows, cols, masks, texts, 0x1E);
    EXPECT_EQ(texts[3], "zc");
    // More fields asked for than the lists hold: only those that exist.
    std::vector<std::string> short_texts{"", "a"};
    current = 1;
    // Only field 1 exists in both lists, so Tab wraps round to the same field and q goes in before
    // the a.
    headless_push_keys({keys::tab, typed('q'), keys::esc});
    edit_form(3, current, rows, cols, masks, short_texts, 0x1E);
    EXPECT_EQ(short_texts[1], "qa");
    EXPECT_EQ(current, 1);
}

TEST_F(FormTest, ButtonsDrawAndClick) {
    draw_button(20, 5, "Esc", "Quit", 0, 117);
    EXPECT_EQ(text_at(20, 5, 6), "┌Esc─┐"_cp);
    EXPECT_EQ(text_at(21, 5, 6), "│Quit│"_cp);
    EXPECT_EQ(text_at(22, 5, 6), "└────┘"_cp);
    EXPECT_EQ(attr_at(20, 6), 0x1E);  // caption
    EXPECT_EQ(attr_at(21, 6), 0x1F);  // text
    EXPECT_EQ(attr_at(20, 5), 0x1B);  // frame
    // Row 21, column 7 lies inside the button, which covers rows 20 to 22 and columns 5 to 10. The
    // click arrives as the key given to draw_button.
    headless_push_click(21, 7);
    EXPECT_EQ(read_key(), (Key{0, 117}));
    // The button left a mouse zone behind, which would otherwise still answer clicks after this
    // test.
    drop_mouse_zones(1);
}

namespace {

// Counts the calls of the no-room signal; the test sets it to 0 before each case.
int refused_signals = 0;
void count_signal() { ++refused_signals; }

// Text typed on the terminal in UTF-8, through the key decoder.
void type_utf8(const std::string& utf8) {
    KeyDecoder d;
    keydecode_init(d);
    for (const InputEvent& ev : keydecode_all(d, utf8)) headless_push_event(ev);
}

}  // namespace

TEST_F(FormTest, TypedCharactersWithoutACp437ByteGoInAsTheirNearestWholeOrNotAtAll) {
    set_no_room_signal(count_signal);
    const struct {
        const char* what;
        std::string mask, text, typed;
        std::string expected;
        // A substitute goes in whole or not at all, with one signal for the whole of it. In "12€"
        // two places are left for the three letters of EUR, so the text stays "12". Typing goes on
        // after a refusal: "1€2" in a digit field loses the EUR but still takes the 2.
        int signals;
    } cases[] = {
        {"quotes, euro sign and dash", "xxxxxxxxxxxx", "", "„5 €“ – x", "\"5 EUR\" - x ", 0},
        {"EUR needs three places", "xxxx", "", "12€", "12  ", 1},
        {"and fits in three", "xxxx", "", "1€", "1EUR", 0},
        {"a full line takes none of it", "xxxx", "abcd", "€", "abcd", 1},
        {"no substitute: the error signal, nothing typed", "xxxxx", "", "a日b", "ab   ", 1},
        {"a masked field checks every character", "XXXX", "", "ő€",
         "\x99"
         "EUR",
         0},
        {"digits only: EUR does not pass", "####", "", "1€2", "12  ", 1},
    };
    for (const auto& c : cases) {
        refused_signals = 0;
        std::string text = c.text;
        type_utf8(c.typed);
        headless_push_key(keys::enter);
        edit_field(5, 5, c.mask, text, 0x1F);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(refused_signals, c.signals) << c.what;
    }
    // The handler outlasts the calls, so it is taken out again before other tests run.
    set_no_room_signal(nullptr);
}
