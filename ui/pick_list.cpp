// The pick list: drawing the rows in view and moving the bar, with the
// caller's fill run while no key waits. A frame goes out at each look at
// the keyboard, so the first rows show as soon as they are found.
#include "ui/pick_list.h"

#include <algorithm>
#include <chrono>

#include "ui/toolkit/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;
// Filling runs this long between two looks at the keyboard: Esc is
// answered within it, and the screen is brought up to date.
constexpr auto kFillSlice = std::chrono::milliseconds(8);

int rows_of(const PickList& l) { return std::max(1, l.height - 2); }
int inside_width(const PickList& l) { return std::max(1, l.width - 2); }

void draw_row(const PickList& l, int r, size_t index, size_t count) {
    const int row = l.row + 1 + r, col = l.col + 1, width = inside_width(l);
    if (index >= count) {
        fill_area(row, col, 1, width, ' ', l.text_attr);
        return;
    }
    PickLine line = l.line(index);
    std::string text = " " + line.text;
    text.resize(size_t(width), ' ');
    const bool current = index == l.current;
    const int attr = current ? l.bar_attr : l.text_attr;
    print_at(row, col, text, attr);
    if (line.mark_at < 0 || line.mark_length <= 0) return;
    const int from = line.mark_at + 1, to = std::min(width, from + line.mark_length);
    if (from >= to) return;
    // The mark keeps the bar's background on the current line.
    const int mark = current ? ((l.bar_attr & 0xF0) | (l.mark_attr & 0x0F)) : l.mark_attr;
    print_at(row, col + from, text.substr(size_t(from), size_t(to - from)), mark);
}

struct Shown {
    size_t count = size_t(-1), current = size_t(-1), top = size_t(-1);
    bool filling = true;
};

void draw(PickList& l, Shown& shown, bool filling) {
    const size_t count = l.count();
    const size_t rows = size_t(rows_of(l));
    const bool rows_change =
        shown.current != l.current || shown.top != l.top || (shown.count != count && shown.count < l.top + rows);
    if (rows_change)
        for (int r = 0; r < int(rows); ++r) draw_row(l, r, l.top + size_t(r), count);
    if (rows_change || shown.count != count || shown.filling != filling) {
        std::string frame = frame_chars(l.style);
        if (frame.size() > 5)
            print_at(l.row + l.height - 1, l.col + 1, std::string(size_t(inside_width(l)), frame[5]), l.frame_attr);
        if (l.count_text) window_title(6, l.count_text(count, filling), l.frame_attr);
    }
    set_cursor(l.row + 1 + int(l.current - l.top), l.col + 1, false);
    shown = Shown{count, l.current, l.top, filling};
}

// Moves the bar for a key; false when the key is not a moving one.
bool move(PickList& l, Key k) {
    const size_t count = l.count(), rows = size_t(rows_of(l));
    if (count == 0)
        return k == keys::up || k == keys::down || k == keys::pgup || k == keys::pgdn || k == keys::home ||
               k == keys::end;
    size_t& c = l.current;
    if (k == keys::up) c = c > 0 ? c - 1 : 0;
    else if (k == keys::down) c = std::min(c + 1, count - 1);
    else if (k == keys::pgup) c = c > rows ? c - rows : 0;
    else if (k == keys::pgdn) c = std::min(c + rows, count - 1);
    else if (k == keys::home) c = 0;
    else if (k == keys::end) c = count - 1;
    else return false;
    l.top = pick_list_top(c, l.top, rows);
    return true;
}

// Runs fill for one slice; false once it has nothing more.
bool fill_slice(PickList& l) {
    const auto end = Clock::now() + kFillSlice;
    do {
        if (!l.fill()) return false;
    } while (Clock::now() < end);
    return true;
}

}  // namespace

size_t pick_list_top(size_t current, size_t top, size_t rows) {
    if (rows == 0) return current;
    if (current < top) return current;
    if (current >= top + rows) return current - rows + 1;
    return top;
}

Key run_pick_list(PickList& l) {
    bool filling = bool(l.fill);
    open_window(l.row, l.col, l.height, l.width, l.frame_attr, l.style, l.shadow);
    window_colour(l.text_attr);
    window_title(2, l.title, l.frame_attr);
    WheelScope wheel(keys::up, keys::down, 3);
    Shown shown;
    Key result = keys::none;
    for (;;) {
        if (l.current >= l.count()) l.current = l.count() > 0 ? l.count() - 1 : 0;
        l.top = pick_list_top(l.current, l.top, size_t(rows_of(l)));
        draw(l, shown, filling);
        if (filling && !key_waiting()) {
            filling = fill_slice(l);
            if (!filling && l.count() == 0) break;
            continue;
        }
        Key k = read_key();
        if (move(l, k)) continue;
        if (l.count() > 0 && k.ascii == keys::enter.ascii) {
            result = keys::enter;
            break;
        }
        if (k.ascii == keys::esc.ascii || k == keys::f1) {
            result = k.ascii == keys::esc.ascii ? keys::esc : keys::f1;
            break;
        }
    }
    close_window();
    return result;
}
