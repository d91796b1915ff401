// Pop-up menus: vertical menus on a stack of their own. A menu stays on the
// screen after its choice until close_menu puts back what it covered.
//
// The toolkit's own colours (elements 0-6 of the menu palette):
//   0 the close box "■", 1 button frames, 2 (unused), 3 button captions,
//   4 button texts, 5 (unused), 6 (unused).
// A click outside the menu does nothing; only Esc, Enter, a hot key, an exit
// key or a click on an item ends it.
#include <algorithm>
#include <vector>

#include "platform/terminal/screen.h"
#include "ui/toolkit/internal.h"
#include "ui/toolkit/menu_layout.h"
#include "ui/toolkit/toolkit.h"

int menu_choice = 0;

namespace {

struct OpenMenu {
    Area area;          // what the saved text covers
    std::string saved;  // the screen under the menu and its shadow
};

struct MenuState {
    std::vector<OpenMenu> stack;  // open menus, oldest first
    std::string exit_keys;        // for the next menu only
    std::array<int, 15> palette{0xCF, 0x1B, 0x00, 0x1E, 0x1F, 0x1E, 0x6F, 1, 0x19, 0x1B, 0x1F, 0x1B, 0x0F, 0x1E, 0};
    int last_row = 0, last_col = 0;  // cell of the chosen item's text
};

MenuState menus;

enum : int { kStyle = 7, kFrame = 8, kShadow = 9, kTitle = 10, kText = 11, kHot = 12, kBar = 13, kDim = 14 };

struct MenuView {
    int row = 0, col = 0, width = 0;
    std::vector<MenuLine> items;
};

bool selectable(const MenuView& m, int i) {
    return i >= 1 && i <= int(m.items.size()) && menu_item_selectable(m.items[i - 1]);
}

// The next selectable item from i in steps of dir, wrapping; 0 when none.
int step_item(const MenuView& m, int i, int dir) {
    int n = int(m.items.size());
    for (int k = 0; k < n; ++k) {
        i += dir;
        if (i > n) i = 1;
        if (i < 1) i = n;
        if (selectable(m, i)) return i;
    }
    return 0;
}

void draw_separator(const MenuView& m, int i) {
    const std::array<int, 15>& p = menus.palette;
    std::string f = frame_chars(p[kStyle]);
    int row = m.row + i;
    for (int c = m.col + 1; c < m.col + m.width - 1; ++c) put_cell(row, c, f[1], p[kFrame]);
    put_cell(row, m.col, separator_joint(f[7], f[1], true), p[kFrame]);
    put_cell(row, m.col + m.width - 1, separator_joint(f[3], f[1], false), p[kFrame]);
}

void draw_item(const MenuView& m, int i, bool under_bar) {
    const std::array<int, 15>& p = menus.palette;
    const MenuLine& item = m.items[i - 1];
    if (item.hot == '-') return draw_separator(m, i);
    int row = m.row + i;
    int attr = under_bar ? p[kBar] : menu_item_selectable(item) ? p[kText] : p[kDim];
    fill_area(row, m.col + 1, 1, m.width - 2, ' ', attr);
    print_at(row, m.col + 2, item.text.substr(0, size_t(std::max(0, m.width - 4))), attr);
    int hot = menu_hot_position(item);
    if (!under_bar && menu_item_selectable(item) && hot >= 0) put_cell(row, m.col + 2 + hot, item.text[hot], p[kHot]);
}

void draw_menu(const MenuView& m, const std::string& title) {
    const std::array<int, 15>& p = menus.palette;
    int height = int(m.items.size()) + 2;
    draw_frame(m.row, m.col, height, m.width, p[kFrame], p[kStyle], p[kShadow], false);
    for (int i = 1; i <= int(m.items.size()); ++i) draw_item(m, i, false);
    if (!title.empty()) print_centered(m.row, m.col + 1, m.col + m.width - 2, title, p[kTitle]);
}

// Item under a click on the menu, 0 for anything else.
int clicked_item(const MenuView& m) {
    int r = mouse_click_row() - m.row, c = mouse_click_col();
    if (c <= m.col || c >= m.col + m.width - 1) return 0;
    return selectable(m, r) ? r : 0;
}

int hot_key_item(const MenuView& m, Key k) {
    if (k.ascii == 0) return 0;
    char typed = toolkit_upper(char(k.ascii));
    for (int i = 1; i <= int(m.items.size()); ++i)
        if (selectable(m, i) && toolkit_upper(m.items[i - 1].hot) == typed) return i;
    return 0;
}

// Where a cursor key moves the bar, or -1 for any other key.
int bar_target(const MenuView& m, int current, Key k) {
    if (k.ascii != 0) return -1;
    switch (k.scan) {
    case keys::up.scan: return step_item(m, current, -1);
    case keys::down.scan: return step_item(m, current, 1);
    case keys::home.scan: return step_item(m, 0, 1);
    case keys::end.scan: return step_item(m, int(m.items.size()) + 1, -1);
    default: return -1;
    }
}

void move_bar(const MenuView& m, int& current, int to) {
    if (to == current || to == 0) return;
    if (current) draw_item(m, current, false);
    current = to;
    draw_item(m, current, true);
}

// Runs the bar; returns the item under it when the menu ends.
int run_menu(const MenuView& m, const std::string& exit_keys) {
    int current = step_item(m, 0, 1);
    if (current) draw_item(m, current, true);
    for (;;) {
        set_cursor(1, 1, false);
        Key k = read_key();
        if (k.ascii == keys::esc.ascii || k.ascii == keys::enter.ascii || key_in_list(exit_keys, k)) return current;
        if (int to = bar_target(m, current, k); to >= 0) {
            move_bar(m, current, to);
        } else if (int hit = k == keys::click ? clicked_item(m) : hot_key_item(m, k)) {
            move_bar(m, current, hit);
            return hit;
        }
    }
}

}  // namespace

// --- the pure layout ---------------------------------------------------------

std::vector<MenuLine> parse_menu_items(const std::string& items) {
    std::vector<MenuLine> out;
    size_t i = items.find('<');
    while (i != std::string::npos) {
        MenuLine item;
        item.hot = i + 1 < items.size() ? items[i + 1] : ' ';
        item.flag = i + 2 < items.size() ? items[i + 2] : ' ';
        size_t text_start = std::min(items.size(), i + 4);
        if (i + 3 >= items.size() || items[i + 3] != '>') text_start = std::min(items.size(), i + 3);
        size_t next = items.find('<', text_start);
        item.text = items.substr(text_start, (next == std::string::npos ? items.size() : next) - text_start);
        out.push_back(std::move(item));
        i = next;
    }
    return out;
}

bool menu_item_selectable(const MenuLine& item) { return item.hot != '-' && item.flag == ' '; }

int menu_hot_position(const MenuLine& item) {
    if (item.hot == ' ') return -1;
    char hot = toolkit_upper(item.hot);
    for (size_t i = 0; i < item.text.size(); ++i)
        if (toolkit_upper(item.text[i]) == hot) return int(i);
    return -1;
}

int menu_width(const std::vector<MenuLine>& items, const std::string& title) {
    size_t w = title.size();
    for (const MenuLine& item : items) w = std::max(w, item.text.size());
    return std::min(int(w) + 4, kScreenCols);
}

char separator_joint(char side, char line, bool left) {
    uint8_t s = uint8_t(side), l = uint8_t(line);
    bool double_side = s == 186, single_side = s == 179;
    bool double_line = l == 205, single_line = l == 196;
    if (single_side && single_line) return char(left ? 195 : 180);
    if (double_side && double_line) return char(left ? 204 : 185);
    if (double_side && single_line) return char(left ? 199 : 182);
    if (single_side && double_line) return char(left ? 198 : 181);
    if (s == ' ') return line;
    return side;
}

// --- the menu stack ----------------------------------------------------------

void menus_reset() { menus.stack.clear(); }

int popup_menu(int row, int& col, const std::string& title, const std::string& items) {
    std::string exit_keys = menus.exit_keys;
    menus.exit_keys.clear();
    MenuView m;
    m.items = parse_menu_items(items);
    m.width = menu_width(m.items, title);
    int height = int(m.items.size()) + 2;
    if (col + m.width - 1 > kScreenCols) col = kScreenCols - m.width + 1;
    if (col < 1) col = 1;
    if (row + height - 1 > vscreen.rows) row = vscreen.rows - height + 1;
    if (row < 1) row = 1;
    m.row = row;
    m.col = col;

    const std::array<int, 15>& p = menus.palette;
    OpenMenu open;
    open.area = frame_area(row, col, height, m.width, p[kShadow]);
    open.saved = save_screen(open.area.row, open.area.col, open.area.height, open.area.width);
    menus.stack.push_back(std::move(open));
    draw_menu(m, title);

    add_mouse_zone(row + 1, col + 1, int(m.items.size()), m.width - 2, 0, 0);
    int chosen = run_menu(m, exit_keys);
    drop_mouse_zones(1);

    menu_choice = chosen;
    menus.last_row = row + chosen;
    menus.last_col = col + 2;
    return chosen;
}

void close_menu() {
    if (menus.stack.empty()) return;
    const OpenMenu& m = menus.stack.back();
    restore_screen(m.area.row, m.area.col, m.saved);
    menus.stack.pop_back();
}

int menu_depth() { return int(menus.stack.size()); }
void set_menu_exit_keys(const std::string& key_pairs) { menus.exit_keys = key_pairs.substr(0, 50); }
void set_menu_palette(const std::array<int, 15>& colours) { menus.palette = colours; }
std::array<int, 15> menu_palette() { return menus.palette; }

// Set 4 for colour displays, 5 (and any other) for monochrome ones.
std::array<int, 7> builtin_menu_colours(int set) {
    if (set == 4) return {0xCF, 0x1B, 0x00, 0x1E, 0x1F, 0x1E, 0x6F};
    return {0x70, 0x07, 0x00, 0x0F, 0x07, 0x0F, 0x70};
}

int last_menu_row() { return menus.last_row; }
int last_menu_col() { return menus.last_col; }
