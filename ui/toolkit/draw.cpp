// Drawing into the virtual screen: text, areas, frames, bars and saved
// rectangles. Everything clips at the screen's edges, so a caller may draw
// partly outside it.
#include <algorithm>

#include "platform/terminal/screen.h"
#include "ui/toolkit/internal.h"
#include "ui/toolkit/toolkit.h"

namespace {

// Box characters in the order of frame_chars, per style 1-9.
const unsigned char kFrames[10][8] = {
    {32, 32, 32, 32, 32, 32, 32, 32},         {218, 196, 191, 179, 217, 196, 192, 179},
    {201, 205, 187, 186, 188, 205, 200, 186}, {214, 196, 183, 186, 189, 196, 211, 186},
    {213, 205, 184, 179, 190, 205, 212, 179}, {220, 220, 220, 219, 223, 223, 223, 219},
    {176, 176, 176, 176, 176, 176, 176, 176}, {32, 196, 32, 32, 32, 196, 32, 32},
    {214, 196, 191, 179, 190, 205, 200, 186}, {218, 196, 183, 186, 188, 205, 212, 179},
};

// A saved rectangle starts with its height and width.
constexpr size_t kSaveHeader = 2;

}  // namespace

// Rows and columns count from 1. The row limit is kMaxScreenRows, not vscreen.rows, so cells below
// the current screen height can be written as well.
bool cell_on_screen(int row, int col) { return row >= 1 && row <= kMaxScreenRows && col >= 1 && col <= kScreenCols; }

void put_cell(int row, int col, char ch, int attr) {
    if (!cell_on_screen(row, col)) return;
    vscreen.cells[row - 1][col - 1] = Cell{uint8_t(ch), uint8_t(attr)};
}

// Only the attribute changes, so the character under a shadow stays readable in dark grey on
// black.
void shadow_cell(int row, int col) {
    if (cell_on_screen(row, col)) vscreen.cells[row - 1][col - 1].attr = 0x08;
}

// The rectangle a frame covers together with its shadow, matching the cells draw_shadow touches. A
// 3 by 20 frame at row 5, column 10 gives columns 10-31 with shadow 2 and 8-29 with shadow 1, rows
// 5-8 in both cases.
Area frame_area(int row, int col, int height, int width, int shadow) {
    if (shadow == 1) return Area{row, col - 2, height + 1, width + 2};
    if (shadow == 2) return Area{row, col, height + 1, width + 2};
    return Area{row, col, height, width};
}

// One row below and two columns beside, offset by one row from the top.
void draw_shadow(int row, int col, int height, int width, int shadow) {
    if (shadow != 1 && shadow != 2) return;
    int side = shadow == 2 ? col + width : col - 2;
    // The strip below is shifted like the side: with shadow 2 the first two columns under the
    // frame keep their colour.
    int below_from = shadow == 2 ? col + 2 : col - 2;
    for (int r = row + 1; r <= row + height; ++r) {
        shadow_cell(r, side);
        shadow_cell(r, side + 1);
    }
    for (int c = below_from; c < below_from + width; ++c) shadow_cell(row + height, c);
}

// Background in the high four bits, foreground in the low four: 7 on 1 gives 0x17.
int make_attr(int fg, int bg) { return (bg & 15) * 16 + (fg & 15); }

void print_at(int row, int col, const std::string& text, int attr) {
    for (size_t i = 0; i < text.size(); ++i) put_cell(row, col + int(i), text[i], attr);
}

void print_centered(int row, int left, int right, const std::string& text, int attr) {
    int span = right - left + 1;
    // An odd remainder goes to the right: 5 characters in a span of 10 get 2 blanks before and 3
    // after. Text longer than the span starts at left and runs on past right.
    int col = left + std::max(0, (span - int(text.size())) / 2);
    print_at(row, col, text, attr);
}

// A height or width of zero or less fills nothing; draw_frame relies on this for frames without an
// inside.
void fill_area(int row, int col, int height, int width, char ch, int attr) {
    for (int r = row; r < row + height; ++r)
        for (int c = col; c < col + width; ++c) put_cell(r, c, ch, attr);
}

// The order runs clockwise from the top left corner: corner, top, corner, right, corner, bottom,
// corner, left. The length is given because the table rows have no terminating zero.
std::string frame_chars(int style) {
    if (style < 0 || style > 9) style = 1;
    return std::string(reinterpret_cast<const char*>(kFrames[style]), 8);
}

void draw_frame(int row, int col, int height, int width, int attr, int style, int shadow, bool clear) {
    if (height < 1 || width < 1) return;
    std::string f = frame_chars(style);
    int bottom = row + height - 1, right = col + width - 1;
    // Without clear the inside is left alone, so draw_help_text can print its text first and the
    // frame afterwards.
    if (clear) fill_area(row + 1, col + 1, height - 2, width - 2, ' ', attr);
    for (int c = col + 1; c < right; ++c) {
        put_cell(row, c, f[1], attr);
        put_cell(bottom, c, f[5], attr);
    }
    for (int r = row + 1; r < bottom; ++r) {
        put_cell(r, col, f[7], attr);
        put_cell(r, right, f[3], attr);
    }
    put_cell(row, col, f[0], attr);
    put_cell(row, right, f[2], attr);
    put_cell(bottom, right, f[4], attr);
    put_cell(bottom, col, f[6], attr);
    draw_shadow(row, col, height, width, shadow);
}

void print_bar(int row, const std::string& text, int attr, int hot_attr) {
    int col = 1;
    bool hot = false;
    for (char ch : text) {
        // The marker switches the colour and takes up no column.
        if (ch == '^') {
            hot = !hot;
            continue;
        }
        if (col > kScreenCols) break;
        put_cell(row, col++, ch, hot ? hot_attr : attr);
    }
    // The rest of the row takes the colour in force at the end, so an unpaired ^ leaves it hot.
    for (; col <= kScreenCols; ++col) put_cell(row, col, ' ', hot ? hot_attr : attr);
}

// After the two size bytes come character and attribute pairs, row by row: 3 by 20 cells take 2 +
// 120 bytes. Cells off the screen are stored as default cells, which keeps every later pair at its
// expected offset.
std::string save_screen(int row, int col, int height, int width) {
    height = std::clamp(height, 0, kMaxScreenRows);
    width = std::clamp(width, 0, kScreenCols);
    std::string saved{char(height), char(width)};
    saved.reserve(kSaveHeader + size_t(height * width * 2));
    for (int r = row; r < row + height; ++r) {
        for (int c = col; c < col + width; ++c) {
            Cell cell = cell_on_screen(r, c) ? vscreen.cells[r - 1][c - 1] : Cell{};
            saved += char(cell.ch);
            saved += char(cell.attr);
        }
    }
    return saved;
}

// The size comes from the saved string, so the caller gives only the position. A string too short
// for its own header or size is ignored before any cell changes.
void restore_screen(int row, int col, const std::string& saved) {
    if (saved.size() < kSaveHeader) return;
    int height = uint8_t(saved[0]), width = uint8_t(saved[1]);
    if (saved.size() < kSaveHeader + size_t(height * width * 2)) return;
    size_t i = kSaveHeader;
    for (int r = row; r < row + height; ++r) {
        for (int c = col; c < col + width; ++c, i += 2) {
            if (cell_on_screen(r, c)) vscreen.cells[r - 1][c - 1] = Cell{uint8_t(saved[i]), uint8_t(saved[i + 1])};
        }
    }
}

int screen_rows() { return vscreen.rows; }

// Anything but a request for 50 or more on a terminal that has the rows gives 25; 43 also ends up
// as 25.
int screen_rows_for(int lines) { return (lines >= 50 && term_max_rows() >= 50) ? 50 : 25; }

void set_screen_lines(int lines) {
    int rows = screen_rows_for(lines);
    // Needs the old row count, so it comes before the assignment: going from 25 to 50 blanks rows
    // 26-50, which may hold earlier output.
    if (rows > vscreen.rows) fill_area(vscreen.rows + 1, 1, rows - vscreen.rows, kScreenCols, ' ', 0x07);
    vscreen.rows = rows;
}

// Unlike cells, a cursor outside the limits is moved to the nearest edge, as when draw_field puts
// it after the last character of a field ending at the right edge.
void set_cursor(int row, int col, bool visible) {
    vscreen.cursor_row = std::clamp(row, 1, kMaxScreenRows);
    vscreen.cursor_col = std::clamp(col, 1, kScreenCols);
    vscreen.cursor_visible = visible;
}
