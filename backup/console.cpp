// The console's teletype: everything it writes goes into the virtual screen
// through the toolkit, so the screen saved before a backup can be put back.
#include "backup/console.h"

#include "ui/toolkit/toolkit.h"

Console console;

namespace {

constexpr int kCols = 80;

void scroll_up() {
    int rows = screen_rows();
    if (rows > 1) restore_screen(1, 1, save_screen(2, 1, rows - 1, kCols));
    fill_area(rows, 1, 1, kCols, ' ', console.attr);
}

void line_feed() {
    if (console.row < screen_rows()) ++console.row;
    else scroll_up();
}

void put_char(char c) {
    if (console.col > kCols) {
        console.col = 1;
        line_feed();
    }
    print_at(console.row, console.col, std::string(1, c), console.attr);
    ++console.col;
}

}  // namespace

void console_clear() {
    fill_area(1, 1, screen_rows(), kCols, ' ', console.attr);
    console.row = 1;
    console.col = 1;
    set_cursor(console.row, console.col, true);
}

void console_write(const std::string& text) {
    for (char c : text) {
        if (c == '\r') console.col = 1;
        else if (c == '\n') line_feed();
        else put_char(c);
    }
    set_cursor(console.row, console.col > kCols ? kCols : console.col, true);
    screen_flush();
}
