// The message box: its size from the title and the lines, and where the
// lines and the title go.
#include "ui/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "menu_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"

namespace {

// The tests open message boxes through show_message_box on the headless terminal and compare the
// window rectangle, the rows and the attributes with worked-out values. The fixture changes the
// colours only after the base fixture is set up, and puts them back before the base is torn down.
// A box stays open until close_window, so a test can read the screen in between.
class MessageBox : public HeadlessMenuTest {
protected:
    void SetUp() override {
        HeadlessMenuTest::SetUp();
        colours_red(2, 0);
    }
    void TearDown() override {
        restore_colours();
        HeadlessMenuTest::TearDown();
    }
};

struct BoxCase {
    std::string name, title, text;
    int height, width;
};

TEST_F(MessageBox, SizeFollowsTitleAndLongestLine) {
    // The ≡ sign separates lines, so the first text has three: 3 + 2 frame rows give height 5, and
    // its longest line of 17 characters + 4 gives width 21. In the second case the 20-character
    // line would need only 24, so the title decides.
    const std::vector<BoxCase> cases = {
        {"blank margins above and below", "", "≡ Seite gesichert ≡"_cp, 5, 21},
        {"the title is wider than the lines", " Es wird gesucht ", "≡... Bitte warten ...≡"_cp, 5, 25},
        {"empty text, empty title", "", "", 3, 5},
        {"a single line", "", "Hallo", 3, 9},
        {"the last line is the longest", "", "ab≡abcdefghij"_cp, 4, 14},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        show_message_box(7, 28, c.title, c.text);
        WindowRect w = top_window();
        EXPECT_EQ(w.row, 7);
        EXPECT_EQ(w.col, 28);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.width, c.width);
        close_window();
    }
}

TEST_F(MessageBox, LinesOneColumnInsideTheFrame) {
    show_message_box(7, 28, " Es wird gesucht ", "≡... Bitte warten ...≡"_cp);
    // Row strings count from 0 and screen columns from 1, so index 28 is column 29, the first one
    // inside the frame.
    EXPECT_EQ(headless_row(8).substr(28, 23), std::string(23, ' '));
    EXPECT_EQ(headless_row(9).substr(28, 23), " ... Bitte warten ...  ");
    std::vector<uint8_t> attrs = headless_row_attrs(9);
    for (int c = 29; c <= 51; ++c) EXPECT_EQ(attrs[size_t(c) - 1], colours.text_attr) << "column " << c;
    EXPECT_EQ(attrs[27], colours.frame_attr);
    // The title is centred on the top edge in the caption colour.
    std::string top = headless_row(7);
    size_t at = top.find(" Es wird gesucht ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(at, 28u);
    EXPECT_LE(at + 17, 28u + 24);
    EXPECT_EQ(headless_row_attrs(7)[at + 1], colours.caption_attr);
}

TEST_F(MessageBox, ClosingPutsTheScreenBack) {
    const std::string before = headless_dump();
    show_message_box(7, 28, "", "≡ OK, es wird gedruckt! ≡"_cp);
    EXPECT_NE(headless_dump(), before);
    close_window();
    EXPECT_EQ(headless_dump(), before);
}

TEST_F(MessageBox, TooManyLinesAreCut) {
    std::string text;
    // Forty separators ask for 41 lines, of which 27 are kept.
    for (int i = 0; i < 40; ++i) text += "≡"_cp;
    show_message_box(1, 1, "", text);
    EXPECT_EQ(top_window().height, 27 + 2);
}

}  // namespace
