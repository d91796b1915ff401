// Drawing, frames, windows with shadows and saved rectangles.
#include <vector>

#include "toolkit_fixture.h"

namespace {

// Tests the drawing layer by comparing single cells, or whole screen copies, with what each call
// should leave behind. Most tests first fill the screen with a pattern, so that a cell wrongly
// overwritten or not restored shows up. Windows form a stack: each close_window must bring back
// the screen as it was before the matching open_window, including its shadow.
class WindowTest : public ToolkitTest {};

}  // namespace

TEST_F(WindowTest, FrameCharactersPerStyle) {
    struct Case {
        int style;
        std::string chars;  // top-left, top, top-right, right, bottom-right, bottom, bottom-left, left
    };
    // The eight characters run clockwise from the top left corner, so the bottom edge comes before
    // the bottom left corner. Styles 8 and 9 mix single and double sides.
    const std::vector<Case> cases = {
        {0, "        "},    {1, "┌─┐│┘─└│"_cp}, {2, "╔═╗║╝═╚║"_cp}, {3, "╓─╖║╜─╙║"_cp}, {4, "╒═╕│╛═╘│"_cp},
        {5, "▄▄▄█▀▀▀█"_cp}, {6, "░░░░░░░░"_cp}, {7, " ─   ─  "_cp}, {8, "╓─┐│╛═╚║"_cp}, {9, "┌─╖║╝═╘│"_cp},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_chars(c.style), c.chars) << "style " << c.style;
}

TEST_F(WindowTest, FrameDrawsEdgesAndOptionallyClears) {
    fill_screen_pattern();
    // Height 4 and width 6 from row 3, column 5 cover rows 3 to 6 and columns 5 to 10, so cell (4,
    // 6) is the first one inside.
    draw_frame(3, 5, 4, 6, 0x1E, 2, 0, false);
    EXPECT_EQ(text_at(3, 5, 6), "╔════╗"_cp);
    EXPECT_EQ(text_at(6, 5, 6), "╚════╝"_cp);
    EXPECT_EQ(text_at(4, 5, 1), "║"_cp);
    EXPECT_EQ(attr_at(4, 10), 0x1E);
    Cell inside = cell(4, 6);
    EXPECT_NE(inside.ch, ' ');  // not cleared
    // Style 0 has blanks for its frame, so with clearing switched on the whole rectangle turns
    // blank in the new colour.
    draw_frame(3, 5, 4, 6, 0x1E, 0, 0, true);
    EXPECT_EQ(text_at(3, 5, 6), "      ");
    EXPECT_EQ(text_at(4, 6, 4), "    ");
    EXPECT_EQ(attr_at(4, 6), 0x1E);
}

TEST_F(WindowTest, ShadowsDarkenBesideAndBelowKeepingCharacters) {
    fill_screen_pattern();
    auto before = screen_copy();
    // The window covers rows 5 to 8 and columns 10 to 17. Its shadow takes columns 18 and 19 on
    // rows 6 to 9, and row 9 from column 12 on: one row down and two columns across.
    open_window(5, 10, 4, 8, 0x1F, 1, 2);  // right shadow
    for (int r = 6; r <= 9; ++r) {
        EXPECT_EQ(attr_at(r, 18), 0x08) << r;
        EXPECT_EQ(attr_at(r, 19), 0x08) << r;
        // The copy is a flat list with 80 cells a row, counted from 0, so column 18 is offset 17.
        EXPECT_EQ(cell(r, 18).ch, before[size_t((r - 1) * 80 + 17)].ch) << r;
    }
    EXPECT_NE(attr_at(5, 18), 0x08);  // the row of the top edge has none
    EXPECT_EQ(attr_at(9, 12), 0x08);
    EXPECT_NE(attr_at(9, 11), 0x08);
    EXPECT_NE(attr_at(10, 19), 0x08);
    close_window();
    EXPECT_TRUE(screen_copy() == before);

    open_window(5, 10, 4, 8, 0x1F, 1, 1);  // left shadow
    EXPECT_EQ(attr_at(6, 8), 0x08);
    EXPECT_EQ(attr_at(6, 9), 0x08);
    EXPECT_EQ(attr_at(9, 8), 0x08);
    // The shadow below is shifted two columns to the left, so it ends at 15 while the window ends
    // at 17.
    EXPECT_EQ(attr_at(9, 15), 0x08);
    EXPECT_NE(attr_at(9, 16), 0x08);
    close_window();
    EXPECT_TRUE(screen_copy() == before);
}

TEST_F(WindowTest, StackedWindowsRestoreByteForByte) {
    fill_screen_pattern();
    // states[i] is the screen with i windows open, so closing window i + 1 must bring back
    // states[i].
    std::vector<std::vector<Cell>> states{screen_copy()};
    open_window(1, 1, 25, 80, 0x1F, 2, 0);
    states.push_back(screen_copy());
    open_window(3, 70, 10, 12, 0x4F, 5, 2);  // partly beyond the right edge
    states.push_back(screen_copy());
    open_window(20, 1, 8, 20, 0x2F, 6, 1);  // beyond the bottom and the left
    EXPECT_EQ(window_depth(), 3);
    for (int i = 2; i >= 0; --i) {
        close_window();
        EXPECT_TRUE(screen_copy() == states[size_t(i)]) << "after closing window " << i + 1;
    }
    close_window();  // nothing open: nothing happens
    EXPECT_TRUE(screen_copy() == states[0]);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(WindowTest, TitlesPrintColourAndCloseBox) {
    open_window(4, 10, 6, 20, 0x1F, 1, 0);
    EXPECT_EQ(top_window().width, 20);
    window_title(1, "L", 0x1A);
    window_title(2, "Mitte", 0x1A);
    window_title(3, "R", 0x1A);
    window_title(5, "unten", 0x1A);
    // The centred title starts (20 - 5) / 2 = 7 cells after column 10, at column 17; the one on
    // the bottom edge does the same.
    EXPECT_EQ(text_at(4, 10, 20), "┌─L────Mitte─────R─┐"_cp);
    EXPECT_EQ(text_at(9, 17, 5), "unten");
    EXPECT_EQ(attr_at(4, 17), 0x1A);

    window_colour(0x4E);
    EXPECT_EQ(attr_at(5, 11), 0x4E);
    EXPECT_EQ(attr_at(5, 10), 0x1F);  // the frame keeps its colour
    // Positions count from the first cell inside the frame, so column 2 is screen column 12. That
    // leaves 17 cells up to column 28, just enough for "Hallo, das ist zu".
    window_print(1, 2, "Hallo, das ist zu lang fuer das Fenster");
    EXPECT_EQ(text_at(5, 11, 19), " Hallo, das ist zu\xB3");  // clipped inside the frame
    EXPECT_EQ(attr_at(5, 12), 0x4E);

    add_close_box(4);
    // Corner 4 is the bottom right one: row 4 + 6 - 1 = 9, column 10 + 20 - 1 = 29.
    EXPECT_EQ(cell(9, 29).ch, 254);
    headless_push_click(9, 29);
    EXPECT_EQ(read_key(), keys::esc);
}

TEST_F(WindowTest, SavedRectanglesGoBackAnywhere) {
    fill_screen_pattern();
    std::string saved = save_screen(2, 3, 3, 4);
    auto before = screen_copy();
    restore_screen(10, 20, saved);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(cell(10 + r, 20 + c) == before[size_t((1 + r) * 80 + 2 + c)]);
    // Truncated or empty texts change nothing.
    auto now = screen_copy();
    restore_screen(1, 1, saved.substr(0, saved.size() - 1));
    restore_screen(1, 1, "");
    EXPECT_TRUE(screen_copy() == now);
    // Off the screen: only the cells on it come back.
    std::string edge = save_screen(24, 79, 4, 4);
    // Clearing the screen makes sure that the cell checked below can come only from the saved
    // text. The copy in before still applies, as the restore at row 10 did not reach row 24.
    fill_area(1, 1, 25, 80, ' ', 0x07);
    restore_screen(24, 79, edge);
    EXPECT_TRUE(cell(24, 79) == before[size_t(23 * 80 + 78)]);
}

TEST_F(WindowTest, BarsSwitchColoursAndFillTheRow) {
    // Each ^ switches between the two colours and takes up no cell, so F10 starts at column 10.
    print_bar(25, "^F1^ Hilfe ^F10^ Ende", 0x70, 0x74);
    EXPECT_EQ(text_at(25, 1, 16), "F1 Hilfe F10 End");
    EXPECT_EQ(attr_at(25, 1), 0x74);
    EXPECT_EQ(attr_at(25, 3), 0x70);
    EXPECT_EQ(attr_at(25, 10), 0x74);
    EXPECT_EQ(attr_at(25, 80), 0x70);
    EXPECT_EQ(text_at(25, 20, 61), std::string(61, ' '));
    // The limits are first and last column: 11 to 20 are 10 cells, and (10 - 4) / 2 = 3 puts the
    // text at column 14.
    print_centered(3, 11, 20, "abcd", 0x1F);
    EXPECT_EQ(text_at(3, 14, 4), "abcd");
    print_at(1, 78, "abcdef", 0x07);  // clipped at the edge
    EXPECT_EQ(text_at(1, 78, 3), "abc");
    EXPECT_EQ(make_attr(15, 1), 0x1F);
}

TEST_F(WindowTest, ScreenLinesFollowTheTerminal) {
    set_screen_lines(50);
    EXPECT_EQ(screen_rows(), 25);  // the terminal has 25 rows
    headless_reset(60);
    set_screen_lines(50);
    EXPECT_EQ(screen_rows(), 50);
    set_screen_lines(25);
    EXPECT_EQ(screen_rows(), 25);
    // 43 rows would fit the terminal's 60, yet the screen has 25, so fitting alone is not enough.
    set_screen_lines(43);
    EXPECT_EQ(screen_rows(), 25);
}
