// The menu bar: a one-line horizontal menu. Its layout is worked out once
// per items text and kept for the following calls; the run lets the user move
// along it with keys or the mouse and reports the choice as its text.
#include "ui/menubar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/globals.h"
#include "base/sound.h"
#include "platform/terminal/keys.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

// Turns a bracketed items text into one padded line with a column range per item, then loops over
// that line until an item is chosen or the bar is left. menu_bar_layout works in a fixed order:
// collect, widen, cut to width, take the texts. run_menu_bar keeps the result in bar_layout, which
// the drawing, mouse and key helpers read, so it must be filled before they run. Each round passes
// a BarRun from drawing through waiting, key reading and the mouse to handle_key, which sets done.
constexpr int kMaxSpreadPasses = 15;

// The layout of the last call's items.
MenuBarLayout bar_layout;

// Strips the brackets and notes each item's columns (1-based) in the line.
void collect_items(MenuBarLayout& layout) {
    // Element 0 is a placeholder, so item numbers index the vectors directly. For "<File>  <Edit>"
    // the line becomes "File  Edit" with columns 1-4 and 7-10.
    layout.first.assign(1, 0);
    layout.last.assign(1, 0);
    bool open = false;
    for (char c : layout.items) {
        if (c == '<') {
            if (open) layout.last.back() = int(layout.line.size());
            layout.first.push_back(int(layout.line.size()) + 1);
            layout.last.push_back(0);
            open = true;
        } else if (c == '>') {
            if (open) layout.last.back() = int(layout.line.size());
            open = false;
        } else {
            layout.line += c;
        }
    }
    if (open) layout.last.back() = int(layout.line.size());
    layout.count = int(layout.first.size()) - 1;
}

// The two columns in front of first are string indexes first - 3 and first - 2, so a first below 3
// has no room for them.
bool blanks_before(const std::string& line, int first) {
    return first > 2 && line[size_t(first) - 3] == ' ' && line[size_t(first) - 2] == ' ';
}

// One widening pass: pads at the end and before the items that follow a
// double blank.
void spread_pass(MenuBarLayout& layout, int width) {
    // The missing columns are shared out over one gap more than there are items: 30 missing
    // columns and 2 items give 10 a gap. A share that rounds to 0 still adds 1, or the line would
    // stop growing short of width.
    double share = double(width - int(layout.line.size())) / (layout.count + 1);
    int add = int(std::lround(share));
    if (add < 1) add += 1;
    const std::string pad(size_t(add), ' ');
    if (layout.line.ends_with("  ")) layout.line += pad;
    for (int i = 1; i <= layout.count; ++i) {
        // Only an exact hit ends the pass early; an insertion can overshoot width, and
        // menu_bar_layout cuts the excess off afterwards.
        if (int(layout.line.size()) == width) return;
        if (!blanks_before(layout.line, layout.first[i])) continue;
        layout.line.insert(size_t(layout.first[i]) - 1, pad);
        for (int j = i; j <= layout.count; ++j) {
            layout.first[j] += add;
            layout.last[j] += add;
        }
    }
}

void take_item_texts(MenuBarLayout& layout) {
    layout.texts.assign(1, "");
    for (int i = 1; i <= layout.count; ++i) {
        int first = layout.first[i], last = layout.last[i];
        // An item beyond the cut, or one with nothing between its brackets, gets an empty text so
        // that texts keeps the numbering of first and last.
        if (first > int(layout.line.size()) || last < first) {
            layout.texts.emplace_back();
            continue;
        }
        layout.texts.push_back(layout.line.substr(size_t(first) - 1, size_t(last - first + 1)));
    }
}

}  // namespace

MenuBarLayout menu_bar_layout(const std::string& items, int& width) {
    MenuBarLayout layout;
    layout.items = items;
    collect_items(layout);
    if (int(layout.line.size()) > width) width = int(layout.line.size());
    // The cap also ends the loop when the only double blank lies inside an item, where no pass can
    // widen it.
    for (int pass = 0; pass < kMaxSpreadPasses; ++pass) {
        if (layout.line.find("  ") == std::string::npos || int(layout.line.size()) >= width) break;
        spread_pass(layout, width);
    }
    layout.line = fit_width(layout.line, size_t(std::max(width, 0)));
    take_item_texts(layout);
    return layout;
}

namespace {

// One run of the bar. Keys with an ASCII code are told apart by that code
// alone, so keys queued without a scan code act as typed ones.
struct BarRun {
    int row, col, width;
    int index;
    int bar_attr, current_attr, chosen_attr;
    int mouse_mode;
    std::string exit_keys;
    Key key = keys::none;  // the key that was read last
    bool has_key = false;  // false when only the right button was pressed
    bool right_click = false;
    bool done = false;
};

int item_count() { return bar_layout.count; }

void wrap_index(BarRun& run) {
    if (run.index > item_count()) run.index = 1;
    if (run.index < 1) run.index = item_count();
}

void draw_bar(const BarRun& run, int item_attr) {
    mouse_hide();
    print_at(run.row, run.col, bar_layout.line, run.bar_attr);
    print_at(run.row, run.col + bar_layout.first[run.index] - 1, bar_layout.texts[run.index], item_attr);
}

void aim_pointer(const BarRun& run) {
    int first = bar_layout.first[run.index], last = bar_layout.last[run.index];
    int pointer_col = int(std::lround((first + last) / 2.0 + run.col - 1));
    // Limiting the pointer to one cell puts it on the middle of the item; the second limit then
    // frees it over the span of the items. Columns 7-10 with the bar at column 1 give 8.5, rounded
    // to 9.
    mouse_limit(run.row, pointer_col, 1, 1);
    int left = run.col + bar_layout.first[1] - 1;
    int right = run.col + bar_layout.last[item_count()] - 1;
    mouse_limit(run.row, left, 1, std::max(right - left + 1, 1));
}

// Waits for a key, a click on a zone or the right button.
void wait_for_input(BarRun& run) {
    run.right_click = false;
    if (run.mouse_mode == 0) return;
    mouse_show();
    if (run.mouse_mode == 2 && !(run.has_key && run.key == keys::click)) aim_pointer(run);
    while (poll_mouse_zones(zone_count()) != -1) {
        if (mouse_right_pressed() == -1) {
            run.right_click = true;
            return;
        }
    }
}

void read_bar_key(BarRun& run) {
    // A right press can arrive together with a key; without one, read_key is skipped so that it
    // does not hold up the move to the next item.
    run.has_key = !run.right_click || key_waiting();
    if (!run.has_key) return;
    run.key = read_key();
    play_sound(sound_click);
    if (run.key.ascii == '<') run.key = keys::f2;
    flush_keyboard();
}

// The item whose columns hold a bar column, or 0.
int item_at(int bar_col) {
    for (int i = 1; i <= item_count(); ++i)
        if (bar_col >= bar_layout.first[i] && bar_col <= bar_layout.last[i]) return i;
    return 0;
}

void take_mouse(BarRun& run) {
    if (run.mouse_mode == 0) return;
    if (run.has_key && run.key == keys::click && mouse_click_row() == run.row) {
        int item = item_at(mouse_click_col() - run.col + 1);
        if (item > 0) {
            run.index = item;
            // Passing the click on as Enter lets handle_key finish the run with the item just set.
            run.key = keys::enter;
        }
    }
    if (run.right_click) {
        ++run.index;
        wrap_index(run);
        wait_right_release();
    }
}

// Listed as (ASCII, scan): an extended key by its scan code, a key with an
// ASCII code by that code (and its scan code unless the list has 0 there).
bool is_exit_key(const BarRun& run) {
    const Key k = run.key;
    for (size_t i = 0; i + 1 < run.exit_keys.size(); i += 2) {
        const uint8_t a = uint8_t(run.exit_keys[i]), s = uint8_t(run.exit_keys[i + 1]);
        if (a == 0 && k.ascii == 0 && k.scan == s) return true;
        if (a != 0 && k.ascii == a && (s == 0 || k.scan == s)) return true;
    }
    return false;
}

void hot_letter(BarRun& run) {
    char typed = upper_char(char(run.key.ascii));
    int matches = 0, only = 0, next = 0;
    for (int step = 1; step <= item_count(); ++step) {
        // The search starts behind the current item and reaches it last: from item 3 of 5 the
        // order is 4, 5, 1, 2, 3.
        int i = (run.index - 1 + step) % item_count() + 1;
        const std::string& text = bar_layout.texts[i];
        if (text.empty() || upper_char(text[0]) != typed) continue;
        ++matches;
        only = i;
        if (next == 0) next = i;
    }
    if (matches == 0) return;
    // A letter that just one item starts with chooses it at once; with several, the bar moves to
    // the next of them and the run goes on.
    run.index = matches == 1 ? only : next;
    run.done = matches == 1;
}

void handle_key(BarRun& run) {
    if (!run.has_key) return;
    const Key k = run.key;
    if (k.ascii == '\r') {
        run.done = true;
    } else if (k.ascii == keys::esc.ascii) {
        run.index = -run.index;
        run.done = true;
    } else if (k.ascii == ' ' || k == keys::right) {
        ++run.index;
    } else if (k == keys::left) {
        --run.index;
    } else if (k.ascii == ctrl_key('S').ascii || k.ascii == ctrl_key('T').ascii) {
        play_sound(sound_switch);
    } else if (is_exit_key(run)) {
        run.index = -run.index;
        run.done = true;
    } else if (k.ascii != 0) {
        hot_letter(run);
    }
}

void finish_bar(BarRun& run, std::string& result) {
    if (run.index > 0) {
        draw_bar(run, run.chosen_attr);
        result = bar_layout.texts[run.index];
    } else {
        result = run.has_key ? key_text(run.key) : std::string();
    }
    if (run.mouse_mode > 0) drop_mouse_zones(1);
    play_sound(sound_click);
    bool esc_or_extended = run.has_key && (run.key.ascii == keys::esc.ascii || run.key.ascii == 0);
    if (!esc_or_extended) pause_seconds(program.pause_unit, PauseEnd::typed_key);
}

}  // namespace

void run_menu_bar(int row, int col, int& width, const std::string& items, int& index, int bar_attr, int current_attr,
                  int chosen_attr, int mouse_mode, const std::string& exit_keys, std::string& result) {
    if (items != bar_layout.items || bar_layout.count == 0) bar_layout = menu_bar_layout(items, width);
    // Without items there is nothing to draw or choose.
    if (bar_layout.count == 0) {
        result.clear();
        return;
    }
    BarRun run{row, col, width, std::abs(index), bar_attr, current_attr, chosen_attr, mouse_mode, exit_keys};
    if (mouse_mode > 0) add_mouse_zone(row, col, 1, width, 0, 0);
    if (result == "\r") {
        result.clear();
        wrap_index(run);
        run.done = true;
    }
    while (!run.done) {
        wrap_index(run);
        draw_bar(run, current_attr);
        wait_for_input(run);
        read_bar_key(run);
        take_mouse(run);
        handle_key(run);
    }
    finish_bar(run, result);
    index = run.index;
}
