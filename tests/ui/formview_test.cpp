// The form viewer: its modes, moving between fields, leaving keys that all
// write the values file, the help line's places and the close box.
#include <gtest/gtest.h>

#include "frame/frame_fixture.h"
#include "ui/colours.h"
#include "ui/formview.h"

namespace {

// Runs run_form_view on a headless screen with scripted keys and clicks and checks the values, the
// written file, the windows and the cell colours. The fixture fills the lists the viewer takes,
// and a test changes a few entries before calling view(). Field lists count from element 1, so
// field 1 is "Name". A script that ends with a leaving key lets view() return; one that runs dry
// throws while the form waits, which leaves the form on screen to be inspected.
constexpr int kTop = 6, kLeft = 5;

class FormView : public FrameTest {
protected:
    // Field 2, "Hinweis", has an empty mask and so takes no input, which the tests of moving rely
    // on. The other masks hold 8, 6 and 4 characters.
    void SetUp() override {
        FrameTest::SetUp();
        labels = {"", "Name", "Hinweis", "Ort", "PLZ"};
        masks = {"", "xxxxxxxx", "", "xxxxxx", "####"};
        values = {"", "", "", "", ""};
        // Zeros leave the placing to the viewer, which numbers the rows 1 to 4 and writes them
        // back into this list.
        rows = {0, 0, 0, 0, 0};
        texts = {"C:\\FORM.TXT", "Thema", " Formular "};
        help = {"", "Hilfe Name", "Hilfe Hinweis", "Hilfe Ort", "Hilfe PLZ"};
        // Entries 0 and 1 are the window's top left corner, 2 the field to start on (0 leaves the
        // choice to the viewer), 5 the mode and 8 the place of the help line.
        cfg = {kTop, kLeft, 0, 0, 0, 4, 0, 0, 1};
    }
    void view() { run_form_view(labels, masks, values, rows, texts, cfg, help); }
    // Runs the form until it waits for a key the script lacks.
    void view_until_waiting() { EXPECT_THROW(view(), HeadlessScriptExhausted); }
    // Screen column where a value starts: for "Name" 5 + 5 + 4 = 14. The label itself starts at
    // kLeft + 2, so it fills columns 7 to 10 and three columns lie between.
    static int value_col(const std::string& label) { return kLeft + 5 + int(label.size()); }

    std::vector<std::string> labels, masks, values, texts, help;
    std::vector<int> rows, cfg;
};

// Each line is cut to the length of its mask: "123456" becomes "1234" under "####", and "frei"
// vanishes because an empty mask has length 0. No key is queued, so waiting for one would throw.
TEST_F(FormView, LoadOnlyCutsToTheMasksAndDrawsNothing) {
    write_file("FORM.TXT", "Hans Meier-Lüdenscheid\r\nfrei\r\nBerlin\r\n123456\r\n");
    cfg[5] = 1;
    const std::string before = headless_dump();
    view();
    EXPECT_EQ(values, (std::vector<std::string>{"", "Hans Mei", "", "Berlin", "1234"}));
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(FormView, ShowModeLeavesTheWindowOpen) {
    write_file("FORM.TXT", "Hans\r\n\r\nBerlin\r\n");
    cfg[5] = 2;
    view();
    ASSERT_EQ(window_depth(), 1);
    WindowRect w = top_window();
    EXPECT_EQ(w.row, kTop);
    EXPECT_EQ(w.col, kLeft);
    EXPECT_EQ(w.height, 2 + 4) << "rows 0 became 1-4";
    // "Ort" and "Berlin" make 3 + 6 = 9 characters against 8 for "Name" and "Hans", so that row
    // sets the width of 16.
    EXPECT_EQ(w.width, 3 + 3 + 6 + 4) << "widest label plus value: Ort, Berlin";
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(row_text(kTop + 1, kLeft + 2, 4), "Name");
    EXPECT_EQ(row_text(kTop + 1, value_col("Name"), 4), "Hans");
    EXPECT_EQ(attr_at(kTop + 1, value_col("Name")), colours.dim_attr);
    EXPECT_TRUE(screen_has(" Formular "));
}

TEST_F(FormView, LeavingKeysAllWriteTheFile) {
    struct Case {
        std::string name;
        Key key;
    };
    const std::vector<Case> cases = {
        {"F10", keys::f10}, {"Esc", keys::esc}, {"PgUp", keys::pgup}, {"PgDn", keys::pgdn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so the text read back below was written by this run.
        std::filesystem::remove(home + "/FORM.TXT");
        values = {"", "", "", "", ""};
        headless_push_keys({Key{'A', 30}, Key{'b', 48}, c.key});
        view();
        EXPECT_EQ(values[1], "Ab");
        // One line for four fields: the empty fields after the last filled one are left out.
        EXPECT_EQ(read_file("FORM.TXT"), "Ab\r\n");
        EXPECT_EQ(last_key(), c.key) << "the caller tells the keys apart";
        EXPECT_EQ(window_depth(), 0);
    }
}

TEST_F(FormView, NoFileNameWritesNothing) {
    texts[0] = "";
    headless_push_keys({Key{'A', 30}, keys::f10});
    view();
    EXPECT_EQ(values[1], "A");
    EXPECT_FALSE(file_exists("FORM.TXT"));
}

TEST_F(FormView, StartsOnTheFirstFieldWithAMask) {
    // Fields 1 and 2 now both lack a mask, and cfg[2] is 0, so the viewer has to search forward to
    // field 3.
    masks[1] = "";
    headless_push_keys({Key{'K', 37}, keys::f10});
    view();
    EXPECT_EQ(values, (std::vector<std::string>{"", "", "", "K", ""})) << "field 3, the first with a mask";
}

// Enter and Down go forward past a field without a mask, Up goes back past
// it, and both wrap around the ends.
TEST_F(FormView, MovingBetweenFields) {
    struct Case {
        std::string name;
        int start;
        Key move;
        int edited;
    };
    const std::vector<Case> cases = {
        {"Enter skips the field without a mask", 1, keys::enter, 3},
        {"Down likewise", 1, keys::down, 3},
        {"Tab likewise", 1, keys::tab, 3},
        {"Up skips it backwards", 3, keys::up, 1},
        {"Up on the first wraps to the last", 1, keys::up, 4},
        {"Down on the last wraps to the first", 4, keys::down, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(home + "/FORM.TXT");
        values = {"", "", "", "", ""};
        cfg[2] = c.start;
        // The digit shows where the move ended. A 7 is accepted by the x masks and by "####"
        // alike, so the same key works for every target field.
        headless_push_keys({c.move, Key{'7', 8}, keys::f10});
        view();
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(values[size_t(i)], i == c.edited ? "7" : "") << "field " << i;
    }
}

TEST_F(FormView, F1ShowsHelpAndStaysOnTheField) {
    // Esc closes the help and not the form; otherwise Z would not reach field 1.
    headless_push_keys({keys::f1, keys::esc, Key{'Z', 44}, keys::f10});
    view();
    EXPECT_EQ(values[1], "Z");
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(FormView, NoLoadModeEditsTheGivenTexts) {
    write_file("FORM.TXT", "aus der Datei\r\n");
    values = {"", "gegeben", "", "", ""};
    // Mode 3 skips loading: the text in the file is ignored and then overwritten by the given one.
    cfg[5] = 3;
    headless_push_key(keys::f10);
    view();
    EXPECT_EQ(values[1], "gegeben");
    EXPECT_EQ(read_file("FORM.TXT"), "gegeben\r\n");
}

TEST_F(FormView, TrailingBlanksAreDropped) {
    values = {"", "", "", "", ""};
    headless_push_keys({Key{'A', 30}, Key{' ', 57}, Key{' ', 57}, keys::f10});
    view();
    EXPECT_EQ(values[1], "A");
}

// With kTop = 6, field 1 stands on row 7, so place 0 puts its help on row 6 and place 2 on row 5,
// above the window.
TEST_F(FormView, HelpLinePlaces) {
    struct Case {
        std::string name;
        int place;
        int start;
        int row;
    };
    const std::vector<Case> cases = {
        {"beside the field: the row above it at the start", 0, 1, kTop + 1 - 1},
        {"screen row 1", 1, 1, 1},
        {"the row above the window", 2, 1, kTop - 1},
        {"row 25", 4, 3, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        cfg[8] = c.place;
        cfg[2] = c.start;
        view_until_waiting();
        std::string want = " " + help[size_t(c.start)];
        EXPECT_EQ(row_text(c.row, 1, want.size()), want);
        // Column 2 holds the first letter of the help text, since the line begins with a blank.
        EXPECT_EQ(attr_at(c.row, 2), colours.help_line_attr);
        while (window_depth() > 0) close_window();
        // The exception cut the run short, so its window and mouse zones are still there and would
        // carry over into the next case.
        drop_mouse_zones(zone_count());
    }
}

// After moving down, the help line stands over the field just left.
TEST_F(FormView, HelpBesideTheFieldFollowsTheMove) {
    cfg[8] = 0;
    headless_push_key(keys::enter);
    view_until_waiting();
    // Field 3 stands on row 9, so its help is expected on row 8. Ten characters cover the leading
    // blank and "Hilfe Ort".
    EXPECT_EQ(row_text(kTop + 3 - 1, 1, 10), " Hilfe Ort");
}

TEST_F(FormView, HelpRowIsPutBackAfterTheField) {
    cfg[8] = 1;
    // Place 1 puts the help over row 1. The row of z makes it visible whether the old contents
    // come back when the form ends.
    fill_area(1, 1, 1, 80, 'z', 0x07);
    headless_push_key(keys::f10);
    view();
    EXPECT_EQ(headless_row(1), std::string(80, 'z'));
}

TEST_F(FormView, CloseBoxEndsAndWrites) {
    headless_push_key(Key{'Q', 16});
    // The close box is the corner cell of the frame, and a click there ends the form with the file
    // written, just as F10 does.
    headless_push_click(kTop, kLeft);
    view();
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(read_file("FORM.TXT"), "Q\r\n");
}

TEST_F(FormView, EditsInTheBarColourWithF10OnTheFrame) {
    view_until_waiting();
    EXPECT_EQ(attr_at(kTop + 1, value_col("Name")), colours.bar_attr);
    EXPECT_TRUE(screen_has(" F10 = Ende "));
    EXPECT_EQ(row_text(kTop, kLeft, 1), "\xFE") << "the close box on the top left corner";
}

}  // namespace

namespace {

// Keys typed before the next field opens go into that field.
TEST_F(FormView, TypingAheadIntoTheNextFieldKeepsTheKeys) {
    // The whole script is queued before the form opens. If opening a field emptied the keyboard
    // buffer, B and 1 would be lost and the run would end in an exception.
    headless_push_keys({Key{'A', 30}, keys::enter, Key{'B', 48}, keys::enter, Key{'1', 2}, keys::f10});
    view();
    EXPECT_EQ(values, (std::vector<std::string>{"", "A", "", "B", "1"}));
}

}  // namespace
