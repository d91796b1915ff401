// Fields on the screen: the input box, single fields, forms and buttons.
// The editing itself is field_edit.cpp's; this file draws and reads keys.
#include <algorithm>
#include <utility>

#include "base/sound.h"
#include "platform/terminal/screen.h"
#include "ui/toolkit/field_edit.h"
#include "ui/toolkit/internal.h"
#include "ui/toolkit/toolkit.h"

namespace {

struct FieldState {
    std::string input_exit_keys;  // for the next input box only
    std::string form_exit_keys;   // for the next field or form only
    int field_flag = 0;           // non-zero: open at the end, first key replaces
    bool page_of_text = false;    // the next form is a page of text: Ctrl+Y clears nothing
};

void error_signal() { play_sound(sound_error); }

FieldState fields;
NoRoomSignal no_room_signal = error_signal;  // a test may count them instead
FormKeyObserver form_observer = nullptr;     // told of each key a form's field takes
int form_start_pos = -1;                     // cursor of the next form's first field, -1 its start
int form_end_pos = 0;                        // cursor when the last form ended

enum : int { kStyle = 7, kFrame = 8, kShadow = 9, kTitle = 10, kText = 11, kBar = 13 };

std::string take(std::string& keys) {
    std::string k;
    k.swap(keys);
    return k;
}

void draw_field(int row, int col, const FieldEdit& f, int attr) {
    print_at(row, col, f.text, attr);
    set_cursor(row, col + f.pos, true);
}

bool is_key(Key k, Key named) { return k.ascii == named.ascii && (k.ascii != 0 || k.scan == named.scan); }

// Edits one field until a key for which ends(key) holds; returns that key.
// Ending keys come first, so an exit key wins over its editing meaning.
// live, when given, follows every change, so that the text is there even
// when the program has to end while it waits for the next key.
// A form's field (field > 0) tells the observer of each key it takes.
template <typename Ends>
Key run_field(int row, int col, FieldEdit& f, int attr, Ends ends, std::string* live = nullptr, int field = 0) {
    for (;;) {
        draw_field(row, col, f, attr);
        Key k = read_key();
        if (last_key_text().size() > 1) {  // a character that stands for several goes in whole or not at all
            if (!field_type_text(f, last_key_text())) signal_refused_key();
            else if (live) *live = f.text;
            continue;
        }
        if (ends(k)) return k;
        if (!field_key_fits(f, k)) {
            if (no_room_signal) no_room_signal();
            continue;
        }
        const bool observed = field > 0 && form_observer != nullptr;
        std::string before = observed ? f.text : std::string();
        field_key(f, k);
        if (live) *live = f.text;
        if (observed) form_observer(field, k, before);
    }
}

bool ends_field(Key k, const std::string& exit_keys) {
    if (key_in_list(exit_keys, k)) return true;
    return k.ascii == keys::enter.ascii || k.ascii == keys::esc.ascii || k.ascii == keys::tab.ascii ||
           is_key(k, keys::up) || is_key(k, keys::down) || is_key(k, keys::pgup) || is_key(k, keys::pgdn) ||
           is_key(k, keys::f1);
}

// Which way a key moves in a form: -1, +1, or 0 when it does not move.
int form_step(Key k) {
    if (is_key(k, keys::up) || (k.ascii == 0 && k.scan == keys::tab.scan)) return -1;  // Up, Shift+Tab
    if (is_key(k, keys::down) || k.ascii == keys::tab.ascii || k.ascii == keys::enter.ascii) return 1;
    return 0;
}

// The box must stay on the screen.
void fit_box(int& row, int& col, int height, int width) {
    col = std::clamp(col, 1, std::max(1, kScreenCols - width + 1));
    row = std::clamp(row, 1, std::max(1, vscreen.rows - height + 1));
}

}  // namespace

void input_box(int row, int col, const std::string& title, std::string& text) {
    std::string exit_keys = take(fields.input_exit_keys);
    const std::array<int, 15> p = menu_palette();
    if (row == 0 || col == 0) {
        row = last_menu_row() + 1;
        col = last_menu_col();
    }
    int field_width = std::min(int(text.size()), kScreenCols - 4);
    int width = std::max(field_width, int(title.size())) + 4;
    fit_box(row, col, 3, width);
    open_window(row, col, 3, width, p[kFrame], p[kStyle], p[kShadow]);
    window_colour(p[kText]);
    window_title(2, title, p[kTitle]);

    FieldEdit f = field_start(std::string(size_t(field_width), 'x'), text, fields.field_flag != 0);
    // A text the box offers (the last term, a path) goes as the first
    // character is typed; a cursor or editing key first keeps it for editing.
    if (f.text.find_first_not_of(' ') != std::string::npos) f.replace_all = true;
    run_field(row + 1, col + 2, f, p[kBar], [&](Key k) {
        return k.ascii == keys::enter.ascii || k.ascii == keys::esc.ascii || key_in_list(exit_keys, k);
    });
    text = f.text + text.substr(size_t(field_width));
    set_cursor(1, 1, false);
    close_window();
}

void set_input_exit_keys(const std::string& key_pairs) { fields.input_exit_keys = key_pairs.substr(0, 50); }

void edit_field(int row, int col, const std::string& mask, std::string& text, int attr) {
    std::string exit_keys = take(fields.form_exit_keys);
    FieldEdit f = field_start(mask, text, fields.field_flag != 0);
    run_field(
        row, col, f, attr, [&](Key k) { return ends_field(k, exit_keys); }, &text);
    print_at(row, col, f.text, attr);
    set_cursor(1, 1, false);
    text = f.text;
}

void edit_form(int count, int& current, const std::vector<int>& rows, const std::vector<int>& cols,
               const std::vector<std::string>& masks, std::vector<std::string>& texts, int attr) {
    std::string exit_keys = take(fields.form_exit_keys);
    bool page_of_text = std::exchange(fields.page_of_text, false);
    size_t shortest = std::min({rows.size(), cols.size(), masks.size(), texts.size()});
    count = std::min(count, int(shortest) - 1);
    if (count < 1) return;
    for (int i = 1; i <= count; ++i) {
        texts[i] = field_start(masks[i], texts[i], false).text;
        print_at(rows[i], cols[i], texts[i], attr);
    }
    current = std::clamp(current, 1, count);
    int start_pos = std::exchange(form_start_pos, -1);
    for (;;) {
        FieldEdit f = field_start(masks[current], texts[current], fields.field_flag != 0);
        f.clear_key = !page_of_text;
        if (start_pos >= 0) f.pos = std::min(start_pos, int(f.text.size()));
        start_pos = -1;
        Key k = run_field(
            rows[current], cols[current], f, attr,
            [&](Key key) { return key.ascii == keys::esc.ascii || key_in_list(exit_keys, key) || form_step(key) != 0; },
            &texts[current], current);
        form_end_pos = f.pos;
        texts[current] = f.text;
        print_at(rows[current], cols[current], f.text, attr);
        if (k.ascii == keys::esc.ascii || key_in_list(exit_keys, k)) break;
        current += form_step(k);
        if (current > count) current = 1;
        if (current < 1) current = count;
    }
    set_cursor(1, 1, false);
}

void set_form_exit_keys(const std::string& key_pairs) { fields.form_exit_keys = key_pairs.substr(0, 50); }
void set_field_flag(int flag) { fields.field_flag = flag; }
void set_no_room_signal(NoRoomSignal signal) { no_room_signal = signal; }

void signal_refused_key() {
    if (no_room_signal) no_room_signal();
}
void set_form_page_of_text() { fields.page_of_text = true; }
void set_form_key_observer(FormKeyObserver observer) { form_observer = observer; }
void set_form_cursor(int position) { form_start_pos = position; }
int last_form_cursor() { return form_end_pos; }

// Colours from the menu palette's own elements: 1 frame, 3 caption, 4 text.
void draw_button(int row, int col, const std::string& caption, const std::string& text, int hot, int scan) {
    const std::array<int, 15> p = menu_palette();
    int width = int(std::max(text.size(), caption.size())) + 2;
    draw_frame(row, col, 3, width, p[1], 1, 0, true);
    fill_area(row + 1, col + 1, 1, width - 2, ' ', p[4]);
    print_at(row + 1, col + 1, text, p[4]);
    print_at(row, col + 1, caption, p[3]);
    add_mouse_zone(row, col, 3, width, hot, scan);
}
