// The headless terminal for tests: events come from a script, the virtual
// screen is read back through row dumps. Nothing is ever sent anywhere.
#include <deque>

#include "platform/terminal/headless.h"
#include "platform/terminal/keydecode.h"

namespace {

struct HeadlessState {
    std::deque<InputEvent> script;  // events still to be delivered
    std::deque<bool> ahead;         // per event: typed ahead, seen without waiting
    int refreshes = 0;              // term_refresh calls since the reset
    int max_rows = 25;              // what term_max_rows reports
    bool open = false;              // between term_open and term_close
    int pointer_row = 1;            // last term_mouse_moved position
    int pointer_col = 1;
};

HeadlessState headless;

const Cell* row_cells(int row) {
    if (row < 1 || row > kMaxScreenRows) return nullptr;
    return vscreen.cells[row - 1];
}

}  // namespace

// --- the backend -------------------------------------------------------------

bool term_available() { return true; }
void term_prepare() {}
void term_open() { headless.open = true; }
void term_close() { headless.open = false; }
bool term_is_open() { return headless.open; }
void term_refresh() { ++headless.refreshes; }
void term_refresh_when_idle() { term_refresh(); }
int term_max_rows() { return headless.max_rows; }
void term_suspend() {}
void term_lend() {}
void term_take_back() {}

void term_mouse_moved(int row, int col) {
    headless.pointer_row = row;
    headless.pointer_col = col;
}

bool term_poll_event(InputEvent& ev, int timeout_ms) {
    term_refresh();
    if (headless.script.empty()) {
        if (timeout_ms < 0) throw HeadlessScriptExhausted();
        return false;
    }
    // Scripted keys are typed when the program waits for input, not ahead of
    // it: a look without waiting (flush_keyboard, key_waiting) sees none, so a
    // flush cannot swallow the rest of a script. Mouse events come at once,
    // so the held state of a click's press and release is always current.
    if (timeout_ms == 0 && headless.script.front().kind == InputEvent::key_event && !headless.ahead.front())
        return false;
    ev = headless.script.front();
    headless.script.pop_front();
    headless.ahead.pop_front();
    return true;
}

// --- the script --------------------------------------------------------------

void headless_reset(int max_rows) {
    vscreen = VirtualScreen{};
    headless = HeadlessState{};
    headless.max_rows = max_rows;
}

void headless_push_event(const InputEvent& ev) {
    headless.script.push_back(ev);
    headless.ahead.push_back(false);
}

void headless_push_typeahead(Key k) {
    headless_push_key(k);
    headless.ahead.back() = true;
}

void headless_push_key(Key k) {
    InputEvent ev;
    ev.kind = InputEvent::key_event;
    ev.key = k;
    headless_push_event(ev);
}

void headless_push_keys(const std::vector<Key>& ks) {
    for (Key k : ks) headless_push_key(k);
}

void headless_type(const std::string& cp437_text) {
    for (char c : cp437_text) headless_push_key(key_for_cp437(uint8_t(c)));
}

void headless_push_click(int row, int col, int button) {
    int bit = button == 1 ? 1 : button == 3 ? 2 : 0;
    InputEvent ev;
    ev.kind = InputEvent::mouse_event;
    ev.row = row;
    ev.col = col;
    ev.button = button;
    ev.action = InputEvent::press;
    ev.buttons = bit;
    headless_push_event(ev);
    ev.action = InputEvent::release;
    ev.buttons = 0;
    headless_push_event(ev);
}

size_t headless_pending() { return headless.script.size(); }
int headless_refresh_count() { return headless.refreshes; }

// --- reading the screen back -------------------------------------------------

std::string headless_row(int row) {
    const Cell* cells = row_cells(row);
    if (!cells) return std::string(kScreenCols, ' ');
    std::string s;
    for (int c = 0; c < kScreenCols; ++c) s += char(cells[c].ch);
    return s;
}

std::string headless_row_utf8(int row) {
    const Cell* cells = row_cells(row);
    if (!cells) return std::string(kScreenCols, ' ');
    std::string s;
    for (int c = 0; c < kScreenCols; ++c) s += cell_glyph_utf8(cells[c].ch);
    return s;
}

std::vector<uint8_t> headless_row_attrs(int row) {
    std::vector<uint8_t> a(kScreenCols, 0x07);
    const Cell* cells = row_cells(row);
    if (cells)
        for (int c = 0; c < kScreenCols; ++c) a[c] = cells[c].attr;
    return a;
}

std::string headless_dump() {
    std::string s;
    for (int r = 1; r <= vscreen.rows; ++r) s += headless_row_utf8(r) + "\n";
    return s;
}

void headless_pointer(int& row, int& col) {
    row = headless.pointer_row;
    col = headless.pointer_col;
}
