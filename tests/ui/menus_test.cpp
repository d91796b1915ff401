// The pop-up menu routines, driven by scripted keys on the headless screen.
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/globals.h"
#include "menu_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/toolkit/toolkit.h"

namespace {

using MenuRoutines = HeadlessMenuTest;

// The number counts entries from the left, separators included, up to the first item whose key is
// a capital Q. In the third case "Eins" is 1, the separator 2 and the first Quit 3. A small q does
// not count, and 0 means there is no Quit item.
TEST_F(MenuRoutines, QuitNumberCountsItemsUpToTheQuitItem) {
    struct Case {
        std::string items;
        int quit_no;
    };
    const std::vector<Case> cases = {
        {"<Q > Quit <- >< x> Text ", 1},
        {"<A > Eins <B > Zwei <Q > Quit ", 3},
        {"<A > Eins <- ><Q >Quit<Q >Quit", 3},
        {"<A > Eins <B > Zwei ", 0},
        {"<q > quit ", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        int quit_no = -1;
        prepare_menu_mouse(5, 10, c.items, quit_no);
        EXPECT_EQ(quit_no, c.quit_no) << c.items;
        // The pointer rests on the Quit item, or on the first without one.
        int row = 0, col = 0;
        // The menu's top left corner is at row 5, column 10, so entry n lies on row 5 + n and its
        // first inner column is 11.
        headless_pointer(row, col);
        EXPECT_EQ(row, 5 + std::max(c.quit_no, 1)) << c.items;
        EXPECT_EQ(col, 11) << c.items;
    }
}

// The number of Down keys is target - current - 1: from 1 to 5 that makes 3. A result below zero
// queues nothing, and no more than 15 keys are queued, so target 40 gives 15 instead of 39.
TEST_F(MenuRoutines, PreselectQueuesDownKeys) {
    struct Case {
        int current, target, downs;
    };
    const std::vector<Case> cases = {{2, 3, 0}, {5, 2, 0}, {0, 3, 2}, {1, 5, 3}, {0, 40, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        // Keys left by the previous case would be counted as its own by the next one.
        flush_keyboard();
        preselect_menu_item(c.current, c.target);
        int downs = 0;
        while (key_waiting()) {
            EXPECT_EQ(read_key(), keys::down);
            ++downs;
        }
        EXPECT_EQ(downs, c.downs);
    }
}

// A menu opens with the bar on item 1. The two Down keys queued for target 3 are read before the
// Enter, so the Enter meets item 3.
TEST_F(MenuRoutines, PreselectedMenuOpensOnTheTarget) {
    preselect_menu_item(0, 3);
    headless_push_key(keys::enter);
    int col = 10;
    popup_menu(5, col, "", "<A > Eins <B > Zwei <C > Drei <Q > Quit ");
    EXPECT_EQ(menu_choice, 3);
}

// The card menu: items 3 and 9 separators, 5-8 dimmed text lines; its caller
// counts those six as the entries before item 10 the bar cannot stop on.
TEST_F(MenuRoutines, PreselectLandsOnTheCardMenusItems) {
    const std::string items = std::string("<N >Neu<S >Suchbegriff: <- ><\x1B >Mo: 24.05.1993<\x1Bx>a<\x1Bx>b") +
                              "<\x1Bx>c<\x1Bx>d<- ><V >Vor<R >Rueck<d >Druck<a >Aendern<t >Datum<u >Sort<Q >Quit";
    struct Case {
        int current, target;
    };
    // The bar can stop on 1, 2, 4 and 10 to 16. For target 10 the six entries it skips leave 10 -
    // 6 - 1 = 3 Down keys, and the steps 1, 2, 4, 10 are just those three. For target 15 it takes
    // eight.
    const std::vector<Case> cases = {{0, 1}, {0, 2}, {6, 10}, {6, 11}, {6, 13}, {6, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        flush_keyboard();
        preselect_menu_item(c.current, c.target);
        headless_push_key(keys::enter);
        int col = 12;
        popup_menu(4, col, "", items);
        EXPECT_EQ(menu_choice, c.target);
        // The menu stays open after the choice, so each round closes its own before the next one
        // opens.
        close_menu();
    }
}

// The character ≡ parts the lines, and two in a row give an empty line as an item of its own. Even
// empty text yields one line under Quit and the separator. A '<' inside the text becomes «,
// because '<' opens an item in a menu string.
TEST(TextMenuItems, OneItemPerLineUnderQuit) {
    struct Case {
        std::string text, items;
    };
    const std::vector<Case> cases = {
        {"", "<Q > Quit <- >< x>  "},
        {"Eins", "<Q > Quit <- >< x> Eins "},
        {"Eins"_cp + "≡"_cp + "Zwei", "<Q > Quit <- >< x> Eins < x> Zwei "},
        {"≡"_cp + "Mitte" + "≡"_cp, "<Q > Quit <- >< x>  < x> Mitte < x>  "},
        {"/TMP/A<B.TXT"_cp + "≡≡"_cp + "Fehler", "<Q > Quit <- >< x> /TMP/A«B.TXT < x>  < x> Fehler "_cp},
    };
    for (const Case& c : cases) EXPECT_EQ(text_menu_items(c.text), c.items) << c.text;
}

// Of 25 lines the first 18 become items; the others are dropped without notice.
TEST(TextMenuItems, AtMostEighteenLines) {
    std::string text;
    for (int i = 1; i <= 25; ++i) text += (i > 1 ? "≡"_cp : std::string()) + "L" + std::to_string(i);
    std::string items = text_menu_items(text);
    EXPECT_NE(items.find(" L18 "), std::string::npos);
    EXPECT_EQ(items.find(" L19 "), std::string::npos);
}

// Each key in the list has to close the menu on its own, and closing must put back the screen that
// was under it, including the area of the frame.
TEST_F(MenuRoutines, TextMenuShowsTheLinesAndClosesOnEveryExitKey) {
    const std::vector<Key> exits = {keys::enter, keys::esc,   keys::f1,    keys::f2,    keys::f10,
                                    keys::left,  keys::right, keys::space, Key{'q', 16}};
    const std::string before = headless_dump();
    for (Key k : exits) {
        SCOPED_TRACE(key_code(k));
        headless_push_key(k);
        show_text_menu(2, 4, " FEHLER ", "A:\\DATEI.TXT"_cp + "≡≡"_cp + "Die Datei ist nicht vorhanden!");
        EXPECT_EQ(headless_pending(), 0u);
        EXPECT_EQ(menu_depth(), 0);
        EXPECT_EQ(headless_dump(), before) << "the screen under the menu was not put back";
    }
}

// The title is in the frame on row 2, Quit on row 3, the separator on row 4, and the text starts
// on row 5. The empty part between the two ≡ keeps a row of its own, so "Nicht da!" is on row 7.
TEST_F(MenuRoutines, TextMenuShowsQuitThenTheLines) {
    // With no key to read the menu stays open, so its rows can be read.
    EXPECT_THROW(show_text_menu(2, 4, " FEHLER ", "A:\\DATEI.TXT"_cp + "≡≡"_cp + "Nicht da!"), HeadlessScriptExhausted);
    EXPECT_NE(headless_row(2).find(" FEHLER "), std::string::npos);
    EXPECT_EQ(row_text(3, 6, 6), " Quit ");
    // The expected line character is taken from the frame set the menu palette names, so the test
    // holds for whichever frame is set there.
    EXPECT_EQ(row_text(4, 5, 6), std::string(6, frame_chars(menu_palette()[7])[1]));
    EXPECT_EQ(row_text(5, 6, 14), " A:\\DATEI.TXT ");
    EXPECT_EQ(row_text(6, 6, 14), std::string(14, ' '));
    EXPECT_EQ(row_text(7, 6, 11), " Nicht da! ");
    EXPECT_EQ(menu_depth(), 1);
}

// Down, Up and a letter that is no hot key leave the menu open. The Enter behind them closes it,
// and no pending key shows that all four were read.
TEST_F(MenuRoutines, TextMenuIgnoresOtherKeys) {
    headless_push_keys({keys::down, keys::up, Key{'x', 45}, keys::enter});
    show_text_menu(2, 4, "", "Zeile");
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(menu_depth(), 0);
}

// The separator counts as an entry, so the second choice is menu item 3, though ask_two_way
// reports it as answer 2.
TEST(TwoWayItems, FirstSeparatorSecond) { EXPECT_EQ(two_way_items("Ja", "Nein", "jn"), "<j > Ja <- ><n > Nein "); }

// The answer is 1 or 2 for a choice and 0 when the user leaves without one.
struct TwoWayCase {
    std::string name;
    std::string hot;
    std::vector<Key> keys;
    int answer;
};

// The protocol of every module menu, with hot keys K and M whose ASCII codes
// are those of Left (75) and Right (77): only the keys themselves leave.
TEST_F(MenuRoutines, MenuProtocolReadsTheKeyThatEndedTheMenu) {
    struct Case {
        const char* name;
        Key key;
        int outcome;
        std::string queued;  // what the menu bar gets to read next
    };
    // A positive outcome is the item's number, so "Kapitel" is 2 and "Mehr" 3. F2 leaves the menu
    // and also queues a '<', which the menu bar reads as its own F2.
    const std::vector<Case> cases = {
        {"Enter chooses the item under the bar", keys::enter, 1, ""},
        {"hot key K (75) chooses", Key{'K', letter_scan('K')}, 2, ""},
        {"hot key M (77) chooses", Key{'m', letter_scan('M')}, 3, ""},
        {"F1 asks for help", keys::f1, menu_help, ""},
        {"F2 leaves and goes on to the bar", keys::f2, menu_leave, "<"},
        {"Left leaves", keys::left, menu_leave, ""},
        {"Right leaves", keys::right, menu_leave, ""},
        {"Esc leaves", keys::esc, menu_leave, ""},
        {"Esc queued without a scan code leaves", Key{27, 0}, menu_leave, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless_push_key(c.key);
        // The exit keys have to be set before the menu opens; otherwise F1, F2 and the arrows
        // would not end it as the protocol expects.
        set_menu_exit_keys(menu_protocol_keys());
        int col = 10;
        popup_menu(3, col, " Test ", "<A >Eins<K >Kapitel<M >Mehr<Q >Quit");
        EXPECT_EQ(read_menu_protocol(), c.outcome);
        close_menu();
        // Reading the queue to its end gives the text to compare and also keeps a '<' from
        // reaching the menu of the next case.
        std::string queued;
        while (key_waiting()) queued += char(read_key().ascii);
        EXPECT_EQ(queued, c.queued);
    }
}

TEST_F(MenuRoutines, TwoWayAnswers) {
    // In the F1 case the Esc closes the help and not the question, which is asked again and then
    // answered by 'n'. In the last case 'M' has ASCII code 77, the scan code of Right, yet it must
    // choose the second item and not leave with 0.
    const std::vector<TwoWayCase> cases = {
        {"Enter on the first choice", "jn", {keys::enter}, 1},
        {"the first hot key", "jn", {Key{'j', 36}}, 1},
        {"the second hot key at once", "jn", {Key{'N', 49}}, 2},
        {"Down and Enter", "jn", {keys::down, keys::enter}, 2},
        {"Esc", "jn", {keys::esc}, 0},
        {"Left", "jn", {keys::left}, 0},
        {"Right", "jn", {keys::right}, 0},
        {"F1 shows help, then asks again", "jn", {keys::f1, keys::esc, Key{'n', 49}}, 2},
        {"a capital hot key whose code is an arrow's scan code", "FM", {Key{'M', 50}}, 2},
    };
    for (const TwoWayCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        headless_push_keys(c.keys);
        // Starting from -1 shows that leaving with 0 is really written by the call.
        int answer = -1;
        ask_two_way(7, 27, " Frage ", "Ja", "Nein", c.hot, answer, program.help_file, "Hauptmenü"_cp);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(headless_pending(), 0u) << "keys left unread";
        EXPECT_EQ(menu_depth(), 0);
    }
}

// To the caller F2 looks like leaving, with answer 0. The '<' left in the keyboard buffer carries
// the wish on, so the menu bar acts on it without another key press.
TEST_F(MenuRoutines, TwoWayPassesF2OnToTheMenuBar) {
    headless_push_key(keys::f2);
    int answer = -1;
    ask_two_way(7, 27, "", "Ja", "Nein", "jn", answer, program.help_file, "Hauptmenü"_cp);
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(read_key().ascii, '<');
}

// The viewer takes the Esc and returns. If it went on reading, the empty script would raise an
// exception and fail the test.
TEST_F(MenuRoutines, HelpTopicOpensTheViewerUntilEsc) {
    headless_push_key(keys::esc);
    show_help_topic(program.help_file, "Hauptmenü"_cp, 0);
    EXPECT_EQ(headless_pending(), 0u);
}

}  // namespace
