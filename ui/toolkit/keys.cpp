// The key queue, reading events from the terminal, mouse state and zones.
// Everything that waits comes through pump_event, which asks the backend for
// one event with the time that is left and files it: keys into the buffer,
// mouse presses into the held state and, on a zone, the zone's key.
#include <chrono>
#include <thread>

#include "base/open_work.h"
#include "platform/process/clock.h"
#include "platform/terminal/screen.h"
#include "platform/text/case_fold.h"
#include "ui/toolkit/internal.h"
#include "ui/toolkit/toolkit.h"

ToolkitInput toolkit_input;

namespace {

// Reads answer Esc at once while asked to, and while the open work is saved.
bool answering_esc() { return toolkit_input.answer_esc || open_work_saving(); }

constexpr size_t kKeyBufferSize = 15;

// Keys stuffed by the program come before those the terminal delivered;
// stuff_keys replaces only its own, so looking at the mouse (which takes in
// what the terminal has) never loses a typed key.
// Once the terminal is gone an Esc always waits, so that every loop ends.
bool nothing_waiting() {
    return !toolkit_input.terminal_gone && !answering_esc() && toolkit_input.stuffed.empty() &&
           toolkit_input.buffer.empty();
}

// No more waiting: the terminal is gone, or the saves at the end run.
bool input_ended() { return toolkit_input.terminal_gone || answering_esc(); }

// The one place that throws ProgramEnding: the program unwinds to its top.
void terminal_closed() {
    if (toolkit_input.terminal_gone) return;
    toolkit_input.terminal_gone = true;
    open_work_note_ending(true);
    throw ProgramEnding{};
}

// Newest zone among the newest n that covers the cell, or -1.
int zone_at(int row, int col, int n) {
    int count = int(toolkit_input.zones.size());
    for (int i = count - 1; i >= 0 && i >= count - n; --i) {
        const MouseZone& z = toolkit_input.zones[i];
        if (row >= z.row && row < z.row + z.height && col >= z.col && col < z.col + z.width) return i;
    }
    return -1;
}

// A notch of the wheel as the keys of the scope it turns in.
bool file_wheel(const InputEvent& ev) {
    if (toolkit_input.wheel_count <= 0) return false;
    Key k = ev.button == 4 ? toolkit_input.wheel_up : toolkit_input.wheel_down;
    for (int i = 0; i < toolkit_input.wheel_count; ++i) toolkit_input.buffer.push_back(k);
    return true;
}

// Files a mouse event; returns true when it queued a zone's key.
bool file_mouse(const InputEvent& ev, int zones_searched) {
    toolkit_input.left_held = ev.buttons & 1;
    toolkit_input.right_held = ev.buttons & 2;
    if (ev.action == InputEvent::wheel) return file_wheel(ev);
    if (ev.action != InputEvent::press) return false;
    toolkit_input.click_row = ev.row;
    toolkit_input.click_col = ev.col;
    if (ev.button != 1) return false;
    int z = zone_at(ev.row, ev.col, zones_searched);
    if (z < 0) return false;
    toolkit_input.buffer.push_back(toolkit_input.zones[z].key);
    return true;
}

// Files one event; returns true when it made a key wait.
bool file_event(const InputEvent& ev, int zones_searched) {
    switch (ev.kind) {
    case InputEvent::key_event:
        if (ev.text.size() > 1) {
            toolkit_input.buffer.push_back(Key{ev.key.ascii, kTextScan});
            toolkit_input.texts.push_back(ev.text);
        } else {
            toolkit_input.buffer.push_back(ev.key);
        }
        return true;
    case InputEvent::refused: signal_refused_key(); return false;
    case InputEvent::mouse_event: return file_mouse(ev, zones_searched);
    case InputEvent::quit:
        toolkit_input.quit_at_notice = true;
        terminal_closed();
        return false;
    case InputEvent::closed: terminal_closed(); return false;
    default: return false;
    }
}

// One wait for one event of at most timeout_ms (-1 forever). Returns false
// when nothing came.
bool pump_event(int timeout_ms, int zones_searched) {
    if (input_ended()) return false;
    InputEvent ev;
    if (!term_poll_event(ev, timeout_ms)) return false;
    file_event(ev, zones_searched);
    return true;
}

// Takes in what the terminal already has, without waiting; clicks are looked
// up in the newest n zones (-1: all of them). Stops early once a key waits
// when stop_at_key is set.
void pump_pending(int n = -1, bool stop_at_key = false) {
    for (;;) {
        if (stop_at_key && !nothing_waiting()) return;
        if (!pump_event(0, n < 0 ? int(toolkit_input.zones.size()) : n)) return;
    }
}

}  // namespace

void input_reset() {
    toolkit_input = ToolkitInput{};
    open_work_note_ending(false);
}

bool key_in_list(const std::string& pairs, Key k) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        uint8_t a = uint8_t(pairs[i]), s = uint8_t(pairs[i + 1]);
        if (a != 0 && k.ascii == a && (s == 0 || k.scan == s)) return true;
        if (a == 0 && k.ascii == 0 && k.scan == s) return true;
    }
    return false;
}

char toolkit_upper(char c) {
    if (c == '\x91') return '\x92';  // æ -> Æ
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    return upper_char(c);
}

void toolkit_open() {
    term_open();
    input_reset();
    windows_reset();
    menus_reset();
}

void toolkit_close() { term_close(); }

void keys_answer_esc(bool on) { toolkit_input.answer_esc = on; }

bool keys_closed() { return toolkit_input.terminal_gone; }
bool keys_quit_at_notice() { return toolkit_input.quit_at_notice; }

void screen_flush() { term_refresh(); }

Key read_key() {
    while (nothing_waiting()) pump_event(-1, int(toolkit_input.zones.size()));
    if (answering_esc() || (toolkit_input.stuffed.empty() && toolkit_input.buffer.empty())) {
        toolkit_input.last = keys::esc;  // the terminal is gone
        return toolkit_input.last;
    }
    std::vector<Key>& from = toolkit_input.stuffed.empty() ? toolkit_input.buffer : toolkit_input.stuffed;
    toolkit_input.last = from.front();
    from.erase(from.begin());
    toolkit_input.last_text.clear();
    if (&from == &toolkit_input.buffer && toolkit_input.last.scan == kTextScan && !toolkit_input.texts.empty()) {
        toolkit_input.last_text = std::move(toolkit_input.texts.front());
        toolkit_input.texts.erase(toolkit_input.texts.begin());
        toolkit_input.last.scan = 0;  // typed through no key of its own, as an umlaut is
    }
    return toolkit_input.last;
}

bool key_waiting() {
    if (nothing_waiting()) {
        term_refresh_when_idle();
        pump_pending(-1, true);
    }
    return !nothing_waiting();
}

const std::string& last_key_text() { return toolkit_input.last_text; }

int last_key_code() { return key_code(toolkit_input.last); }
Key last_key() { return toolkit_input.last; }

void stuff_keys(const std::string& key_pairs) {
    toolkit_input.stuffed.clear();
    for (size_t i = 0; i + 1 < key_pairs.size() && toolkit_input.stuffed.size() < kKeyBufferSize; i += 2)
        toolkit_input.stuffed.push_back(Key{uint8_t(key_pairs[i]), uint8_t(key_pairs[i + 1])});
}

// Drops what the program queued; what the user typed is never thrown away,
// since a script or a fast typist may already be ahead of the screen.
void flush_keyboard() { toolkit_input.stuffed.clear(); }

bool wait_key_or_timeout(double seconds) {
    double end = monotonic_seconds() + seconds;
    while (nothing_waiting() && !input_ended()) {
        double left = end - monotonic_seconds();
        if (left <= 0) break;
        if (!pump_event(int(left * 1000) + 1, int(toolkit_input.zones.size()))) break;
    }
    return !nothing_waiting();
}

void pause_seconds(double seconds, PauseEnd end) {
    term_refresh_when_idle();
    const bool typed_ends = end == PauseEnd::typed_key;
    if (typed_ends) pump_pending();
    const double until = monotonic_seconds() + seconds;
    while (!input_ended() && !(typed_ends && !toolkit_input.buffer.empty())) {
        double left = until - monotonic_seconds();
        if (left <= 0) break;
        if (!pump_event(int(left * 1000) + 1, int(toolkit_input.zones.size()))) {
            // The backend answered at once with nothing; sleep out the rest.
            double now = monotonic_seconds();
            if (now < until) std::this_thread::sleep_for(std::chrono::duration<double>(until - now));
            break;
        }
    }
}

// --- mouse -------------------------------------------------------------------

void mouse_show() { toolkit_input.pointer_shown = true; }
void mouse_hide() { toolkit_input.pointer_shown = false; }

void mouse_full_range() {
    toolkit_input.limit_row = 1;
    toolkit_input.limit_col = 1;
    toolkit_input.limit_height = vscreen.rows;
    toolkit_input.limit_width = kScreenCols;
}

void mouse_limit(int row, int col, int height, int width) {
    toolkit_input.limit_row = row;
    toolkit_input.limit_col = col;
    toolkit_input.limit_height = height;
    toolkit_input.limit_width = width;
    if (height == 1 && width == 1) term_mouse_moved(row, col);
}

int mouse_left_pressed() {
    pump_pending();
    return toolkit_input.left_held ? -1 : 0;
}

int mouse_right_pressed() {
    pump_pending();
    return toolkit_input.right_held ? -1 : 0;
}

void wait_right_release() {
    pump_pending();
    while (toolkit_input.right_held && !input_ended()) pump_event(-1, int(toolkit_input.zones.size()));
}

void wait_mouse_release() {
    pump_pending();
    while (toolkit_input.left_held && !input_ended()) pump_event(-1, int(toolkit_input.zones.size()));
}

void add_mouse_zone(int row, int col, int height, int width, int ascii, int scan) {
    toolkit_input.zones.push_back(MouseZone{row, col, height, width, Key{uint8_t(ascii), uint8_t(scan)}});
}

int zone_count() { return int(toolkit_input.zones.size()); }

void drop_mouse_zones(int n) {
    if (n <= 0) return;
    size_t keep = size_t(n) >= toolkit_input.zones.size() ? 0 : toolkit_input.zones.size() - size_t(n);
    toolkit_input.zones.resize(keep);
}

int poll_mouse_zones(int n) {
    if (!nothing_waiting()) return -1;
    term_refresh_when_idle();
    pump_pending(n, true);
    // The next event, however long it takes: a key, a click, or a change of
    // the buttons held, which the caller looks at.
    if (nothing_waiting()) pump_event(-1, n);
    return nothing_waiting() ? 0 : -1;
}

WheelScope::WheelScope(Key up, Key down, int count)
    : outer_up_(toolkit_input.wheel_up),
      outer_down_(toolkit_input.wheel_down),
      outer_count_(toolkit_input.wheel_count) {
    toolkit_input.wheel_up = up;
    toolkit_input.wheel_down = down;
    toolkit_input.wheel_count = count;
}

WheelScope::~WheelScope() {
    toolkit_input.wheel_up = outer_up_;
    toolkit_input.wheel_down = outer_down_;
    toolkit_input.wheel_count = outer_count_;
}

int mouse_click_row() { return toolkit_input.click_row; }
int mouse_click_col() { return toolkit_input.click_col; }

std::string weekday_name() {
    static const char* const names[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                         "Donnerstag", "Freitag", "Samstag"};
    int d = weekday_today();
    return (d >= 0 && d < 7) ? names[d] : "";
}
