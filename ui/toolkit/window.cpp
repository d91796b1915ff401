// The window stack: each window keeps what it covers, its shadow included,
// until it is closed. Windows close in strict stack order.
#include <algorithm>
#include <vector>

#include "ui/toolkit/internal.h"
#include "ui/toolkit/toolkit.h"

namespace {

struct Window {
    WindowRect rect;      // the frame
    int frame_attr = 0;   // colour of the frame
    int inside_attr = 0;  // colour window_print writes in
    int style = 0;        // frame style
    Area saved_area;      // what the saved text covers
    std::string saved;    // the screen under the window and its shadow
};

std::vector<Window> windows;

}  // namespace

// Forgets the windows without restoring the screen beneath them, unlike close_window.
void windows_reset() { windows.clear(); }

void open_window(int row, int col, int height, int width, int attr, int style, int shadow) {
    Window w;
    w.rect = WindowRect{row, col, height, width};
    w.frame_attr = attr;
    w.inside_attr = attr;
    w.style = style;
    // The area must be saved before draw_frame runs, or the saved text would hold the new window
    // itself. It takes in the shadow, so closing removes that too.
    w.saved_area = frame_area(row, col, height, width, shadow);
    w.saved = save_screen(w.saved_area.row, w.saved_area.col, w.saved_area.height, w.saved_area.width);
    draw_frame(row, col, height, width, attr, style, shadow, true);
    windows.push_back(std::move(w));
}

void close_window() {
    if (windows.empty()) return;
    const Window& w = windows.back();
    // w refers to the top element, so the restore has to come before pop_back destroys it.
    restore_screen(w.saved_area.row, w.saved_area.col, w.saved);
    windows.pop_back();
}

int window_depth() { return int(windows.size()); }

WindowRect top_window() { return windows.empty() ? WindowRect{} : windows.back().rect; }

// Positions 4 and up use the bottom edge. 1 and 4 align left, 3 and 6 right, and the rest are
// centred. With r.col 10, width 20 and a 6-character text, the title starts at column 12, 22 or
// 17.
void window_title(int pos, const std::string& text, int attr) {
    if (windows.empty()) return;
    const WindowRect& r = windows.back().rect;
    int row = pos >= 4 ? r.row + r.height - 1 : r.row;
    int len = int(text.size());
    int col;
    switch (pos) {
    case 1:
    case 4: col = r.col + 2; break;
    case 3:
    case 6: col = r.col + r.width - 2 - len; break;
    default: col = r.col + std::max(0, (r.width - len) / 2); break;
    }
    // Never over the corners.
    int first = r.col + 1, last = r.col + r.width - 2;
    for (int i = 0; i < len; ++i)
        if (col + i >= first && col + i <= last) put_cell(row, col + i, text[i], attr);
}

// row and col count from the frame, so 1, 1 is the first inside cell. Text is clipped at the
// frame, not wrapped: in a window of height 4 only rows 1 and 2 print.
void window_print(int row, int col, const std::string& text) {
    if (windows.empty()) return;
    const Window& w = windows.back();
    int r = w.rect.row + row;
    if (row < 1 || r >= w.rect.row + w.rect.height - 1) return;
    int last = w.rect.col + w.rect.width - 2;
    for (size_t i = 0; i < text.size(); ++i) {
        int c = w.rect.col + col + int(i);
        if (c > w.rect.col && c <= last) put_cell(r, c, text[i], w.inside_attr);
    }
}

// Recolours the inside cells but keeps their characters; later window_print calls use the new
// colour too.
void window_colour(int attr) {
    if (windows.empty()) return;
    Window& w = windows.back();
    w.inside_attr = attr;
    for (int r = w.rect.row + 1; r < w.rect.row + w.rect.height - 1; ++r)
        for (int c = w.rect.col + 1; c < w.rect.col + w.rect.width - 1; ++c)
            if (cell_on_screen(r, c)) vscreen.cells[r - 1][c - 1].attr = uint8_t(attr);
}

// Corners 1 to 4 run top left, top right, bottom left, bottom right. The one-cell mouse zone is
// registered with the Esc key codes.
void add_close_box(int corner) {
    if (windows.empty()) return;
    const Window& w = windows.back();
    int row = corner >= 3 ? w.rect.row + w.rect.height - 1 : w.rect.row;
    int col = (corner == 2 || corner == 4) ? w.rect.col + w.rect.width - 1 : w.rect.col;
    put_cell(row, col, char(254), w.frame_attr);
    add_mouse_zone(row, col, 1, 1, keys::esc.ascii, keys::esc.scan);
}
