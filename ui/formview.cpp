// The form viewer: loads the field texts from their file, shows them beside
// their labels in a window and edits one field at a time, each with its help
// line, until Esc, F10, PgUp or PgDn (or a click) ends the form; then the
// texts are written back, whatever key ended it.
#include "ui/formview.h"

#include <algorithm>

#include "base/errors.h"
#include "base/globals.h"
#include "platform/terminal/keys.h"
#include "ui/colours.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kLoadOnly = 1;
constexpr int kShowOnly = 2;
constexpr int kNoLoad = 3;

// last_key_code values of the keys that end a field. The field editor ends
// only on these, so no typed letter can be taken for one.
constexpr int kTab = key_code(keys::tab), kEnter = key_code(keys::enter), kEsc = key_code(keys::esc),
              kF1 = key_code(keys::f1), kF10 = key_code(keys::f10), kUp = key_code(keys::up),
              kPgUp = key_code(keys::pgup), kDown = key_code(keys::down), kPgDn = key_code(keys::pgdn);

// What the form was given, in the viewer's terms.
struct Form {
    std::vector<std::string>& labels;
    std::vector<std::string>& masks;
    std::vector<std::string>& values;
    std::vector<int>& rows;
    std::vector<std::string>& help;
    int count = 0;  // fields 1..count
    int top = 0;    // window's top row and left column
    int left = 0;
};

const std::string& text_at(const std::vector<std::string>& list, int i) {
    static const std::string empty;
    return (i >= 0 && size_t(i) < list.size()) ? list[size_t(i)] : empty;
}

int number_at(const std::vector<int>& list, int i) { return size_t(i) < list.size() ? list[size_t(i)] : 0; }

int label_length(const Form& f, int i) { return int(text_at(f.labels, i).size()); }
int mask_length(const Form& f, int i) { return int(text_at(f.masks, i).size()); }
int value_col(const Form& f, int i) { return f.left + 5 + label_length(f, i); }
int value_row(const Form& f, int i) { return f.top + f.rows[size_t(i)]; }

void load_values(Form& f, const std::string& file) {
    int16_t has_text = 0;
    read_lines(f.values, file, has_text, errors.last_error_code);
    f.values.resize(size_t(f.count) + 1);
}

void cut_to_masks(Form& f) {
    for (int i = 1; i <= f.count; ++i)
        if (int(f.values[size_t(i)].size()) > mask_length(f, i)) f.values[size_t(i)].resize(size_t(mask_length(f, i)));
}

// A 0 row is the field's index, written back.
void fill_rows(Form& f) {
    if (f.rows.size() < size_t(f.count) + 1) f.rows.resize(size_t(f.count) + 1, 0);
    for (int i = 1; i <= f.count; ++i)
        if (f.rows[size_t(i)] == 0) f.rows[size_t(i)] = i;
}

void open_form_window(const Form& f, int mode, const std::string& title) {
    int widest = 0, lowest = 0;
    for (int i = 1; i <= f.count; ++i) {
        int content = mode == kShowOnly ? int(f.values[size_t(i)].size()) : mask_length(f, i);
        widest = std::max(widest, label_length(f, i) + content + 4);
        lowest = std::max(lowest, f.rows[size_t(i)]);
    }
    open_window(f.top, f.left, 2 + lowest, 3 + widest, colours.frame_attr, colours.window_style, colours.window_shadow);
    window_title(2, title, colours.caption_attr);
    window_colour(colours.text_attr);
    for (int i = 1; i <= f.count; ++i) {
        window_print(f.rows[size_t(i)], 2, text_at(f.labels, i) + "  ");
        print_at(value_row(f, i), value_col(f, i), f.values[size_t(i)], colours.dim_attr);
    }
}

bool has_mask(const Form& f, int i) { return mask_length(f, i) > 0; }

int wrap(int current, int count) {
    if (current < 1) return count;
    if (current > count) return 1;
    return current;
}

// The field to edit: current, wrapped, stepping past fields without a mask
// in the direction the last key moved.
int field_to_edit(const Form& f, int current, int last) {
    int step = last == kUp ? -1 : 1;
    current = wrap(current, f.count);
    while (!has_mask(f, current)) current = wrap(current + step, f.count);
    return current;
}

int help_row_for(int place, int top, int current, int direction) {
    switch (place) {
    case 0: return top + current + direction;
    case 1: return 1;
    case 2: return top - 1;
    case 4: return 25;
    default: return 1;
    }
}

// The help line always lands on the screen, whatever the window's place.
int help_row(int place, int top, int current, int direction) {
    return std::clamp(help_row_for(place, top, current, direction), 1, screen_rows());
}

std::string form_exit_keys() {
    return key_pair(keys::f1) + key_pair(keys::f10) + key_pair(keys::pgup) + key_pair(keys::pgdn) + key_pair(keys::up) +
           key_pair(keys::down) + key_pair(keys::enter) + key_pair(keys::esc) + key_pair(keys::tab);
}

// Edits field i alone; gives the key that ended it.
int edit_one_field(Form& f, int i) {
    std::vector<int> rows = {0, value_row(f, i)};
    std::vector<int> cols = {0, value_col(f, i)};
    std::vector<std::string> masks = {"", text_at(f.masks, i)};
    std::vector<std::string> texts = {"", f.values[size_t(i)]};
    int current = 1;
    set_form_exit_keys(form_exit_keys());
    stuff_keys(key_pair(keys::home) + key_pair(keys::ins));
    edit_form(1, current, rows, cols, masks, texts, colours.bar_attr);
    f.values[size_t(i)] = rtrim(texts[1]);
    return last_key_code();
}

bool ends_form(int key) { return key == kEsc || key == kF10 || key == kPgUp || key == kPgDn; }

void edit_loop(Form& f, int start, int help_place, const std::string& topic) {
    int current = start == 0 ? 1 : start;
    int direction = -1;
    int last = 0;
    for (;;) {
        mouse_limit(f.top, f.left, 1, 1);
        current = field_to_edit(f, current, last);
        int row = help_row(help_place, f.top, current, direction);
        std::string saved = save_screen(row, 1, 1, 80);
        print_bar(row, " " + text_at(f.help, current), colours.help_line_attr, colours.help_hot_attr);
        last = edit_one_field(f, current);
        // Tab would only restart the one field being edited: it steps on as Down does.
        if (last == kTab) last = kDown;
        restore_screen(row, 1, saved);
        if (last == kEnter || last == kDown) direction = -1;
        else if (last != kF1) direction = 1;
        if (last == kF1) show_help_topic(program.help_file, topic, 0);
        if (last == kUp) --current;
        if (last == kDown || last == kEnter) ++current;
        if (mouse_left_pressed() == -1) {
            last = kF10;
            wait_mouse_release();
        }
        if (ends_form(last)) return;
    }
}

}  // namespace

void run_form_view(std::vector<std::string>& labels, std::vector<std::string>& masks, std::vector<std::string>& values,
                   std::vector<int>& rows, std::vector<std::string>& texts, std::vector<int>& cfg,
                   std::vector<std::string>& help) {
    Form f{labels, masks, values, rows, help};
    f.count = values.empty() ? 0 : int(values.size()) - 1;
    f.top = number_at(cfg, form_cfg::top);
    f.left = number_at(cfg, form_cfg::left);
    int mode = number_at(cfg, form_cfg::mode);
    const std::string& file = text_at(texts, form_text::file);
    if (mode != kNoLoad) load_values(f, file);
    cut_to_masks(f);
    if (mode == kLoadOnly) return;
    fill_rows(f);
    open_form_window(f, mode, text_at(texts, form_text::title));
    if (mode == kShowOnly) return;
    window_title(6, " F10 = Ende ", colours.caption_attr);
    set_field_flag(0);
    add_close_box(1);
    bool any_field = false;
    for (int i = 1; i <= f.count; ++i) any_field = any_field || has_mask(f, i);
    // A form without a field to enter is only shown.
    if (any_field)
        edit_loop(f, number_at(cfg, form_cfg::first_field), number_at(cfg, form_cfg::help_place),
                  text_at(texts, form_text::help_topic));
    drop_mouse_zones(1);
    pause_seconds(program.pause_unit);
    close_window();
    if (!file.empty()) {
        int16_t has_text = 0;
        write_lines(values, file, has_text, errors.last_error_code);
    }
}
