// The program's terminal: the virtual screen on the alternate screen as
// UTF-8. terminfo says what the terminal can do; platform/render works out
// the bytes of each frame, which leave in a single write().
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/ncurses/backend.h"
#include "platform/text/cp437.h"

// terminfo after our own headers: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

NcursesTerm nterm;

namespace {

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Alt keys as ESC and the key (metaSendsEscape, altSendsEscape): a default
// xterm would send Alt+D as the 8-bit character "ä". The modes found are
// saved (XTSAVE) and given back (XTRESTORE). Only xterm gets them: kitty and
// st complain of modes they do not know.
constexpr const char* kAltKeysOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr const char* kAltKeysOff = "\x1b[?1036;1039r";
// Who is the terminal (XTVERSION), then the primary device attributes,
// which every VT100-like terminal answers: their answer ends the wait.
constexpr const char* kIdentify = "\x1b[>0q\x1b[c";
// GNU screen passes what stands between ESC P and ESC \ on to the terminal
// outside it, whose answers come back as input. Asked directly, screen
// answers only the attributes, and the Alt modes are the outer terminal's.
constexpr const char* kScreenPassOn = "\x1bP";
constexpr const char* kScreenPassOff = "\x1b\\";
constexpr int kScreenRows = 25;  // the program's screen; the terminal is asked for that many rows

// CP437 text as the terminal shows it.
std::string shown_text(const std::string& cp437_text) {
    std::string s;
    for (char c : cp437_text) s += cell_glyph_utf8(uint8_t(c));
    return s;
}

std::string string_cap(const char* name) {
    const char* s = tigetstr(name);
    return (s && s != reinterpret_cast<const char*>(-1)) ? s : "";
}

// All of it, in one write() unless the terminal takes less at a time.
void write_all(int fd, const std::string& bytes) {
    const char* s = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, s, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            struct pollfd p {
                fd, POLLOUT, 0
            };
            poll(&p, 1, 1000);
            continue;
        }
        if (n <= 0) return;
        s += n;
        left -= size_t(n);
    }
}

// Sequences for the terminal itself, or under GNU screen for the one outside it.
std::string to_outer_terminal(const char* sequence) {
    if (!nterm.under_screen) return sequence;
    return std::string(kScreenPassOn) + sequence + kScreenPassOff;
}

// The screen cleared before the alternate screen is left: where there is
// none (TERM=linux, GNU screen unless altscreen is on) the shell's prompt
// then stands on an empty screen from its first row, not over the last frame.
void remember_restore_sequence() {
    std::string s = "\x1b[m\x1b[?25h\x1b[H\x1b[2J" + string_cap("rmcup");
    std::snprintf(nterm.restore_seq, sizeof nterm.restore_seq, "%s", s.c_str());
    nterm.mouse_restored = nterm.alt_keys_restored = false;
}

// A mode switched on is given back by restore_seq too. The crash handler may
// read it at any moment, so it only grows: the new part's tail goes in
// first, the old end is overwritten last.
void add_to_restore_sequence(const std::string& part) {
    size_t len = std::strlen(nterm.restore_seq);
    if (part.empty() || len + part.size() >= sizeof nterm.restore_seq) return;
    std::memcpy(nterm.restore_seq + len + 1, part.data() + 1, part.size() - 1);
    nterm.restore_seq[len + part.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    nterm.restore_seq[len] = part[0];
}

// GNU screen (and not tmux inside it) holds a lone ESC while mouse tracking
// is on until the next key comes, so there the mouse stays off.
bool under_gnu_screen(const char* term) {
    const char* tmux = std::getenv("TMUX");
    if (tmux && *tmux) return false;
    const char* sty = std::getenv("STY");
    return (sty && *sty) || std::strncmp(term, "screen", 6) == 0;
}

// The Alt modes on, now and at every entry, and given back at every exit.
void alt_keys_on() {
    nterm.alt_keys = true;
    if (!nterm.alt_keys_restored) add_to_restore_sequence(to_outer_terminal(kAltKeysOff));
    nterm.alt_keys_restored = true;
    if (nterm.active) write_all(nterm.out_fd, to_outer_terminal(kAltKeysOn));
}

int env_number(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

// XTWINOPS: ask a terminal that is too small to grow. Terminals that do not
// allow it ignore the request.
void ask_to_grow() {
    nterm.found_rows = nterm.caps.rows;
    nterm.found_cols = nterm.caps.cols;
    if (!isatty(nterm.out_fd) || (nterm.caps.rows >= kScreenRows - 1 && nterm.caps.cols >= kScreenCols)) return;
    nterm.asked_rows = nterm.caps.rows > kScreenRows ? nterm.caps.rows : kScreenRows;
    nterm.asked_cols = nterm.caps.cols > kScreenCols ? nterm.caps.cols : kScreenCols;
    write_all(nterm.out_fd,
              "\x1b[8;" + std::to_string(nterm.asked_rows) + ";" + std::to_string(nterm.asked_cols) + "t");
}

// The size found at start back, when the terminal grew as asked.
void give_size_back() {
    if (nterm.asked_rows == 0) return;
    term_read_size();
    if (nterm.caps.rows == nterm.asked_rows && nterm.caps.cols == nterm.asked_cols)
        write_all(nterm.out_fd,
                  "\x1b[8;" + std::to_string(nterm.found_rows) + ";" + std::to_string(nterm.found_cols) + "t");
    nterm.asked_rows = nterm.asked_cols = 0;
}

// Rows the open screen needs: 24 of the 25-row screen (the terminal gives up
// the row that carries less, render_top_row), all 50 of a 50-line screen.
int needed_rows() { return vscreen.rows > kScreenRows ? vscreen.rows : kScreenRows - 1; }

// The notice's words wrapped to the terminal's width, on a blank screen: the
// size needed and the size the window has.
void show_size_notice() {
    int size = (needed_rows() * 1000 + nterm.caps.rows) * 1000 + nterm.caps.cols;
    if (nterm.notice_size == size) return;
    nterm.notice_size = size;
    const std::string notice = "Das Fenster ist zu klein: gedan braucht mindestens 80 x " +
                               std::to_string(needed_rows()) + " Zeichen, es hat " + std::to_string(nterm.caps.cols) +
                               " x " + std::to_string(nterm.caps.rows) + ".";
    int width = nterm.caps.cols > 0 ? nterm.caps.cols : 1;
    std::string out = "\x1b[m\x1b[H\x1b[2J\x1b[?25l";
    int row = 0;
    std::string line, word;
    auto flush_line = [&] {
        if (!line.empty() && row < nterm.caps.rows) out += "\x1b[" + std::to_string(++row) + "H" + line;
        line.clear();
    };
    // Glyph counts, not bytes: the notice has no character outside ASCII.
    for (size_t i = 0; i <= notice.size(); ++i) {
        if (i < notice.size() && notice[i] != ' ') {
            word += notice[i];
            continue;
        }
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) flush_line();
        if (!line.empty()) line += ' ';
        line += word;
        word.clear();
    }
    flush_line();
    write_all(nterm.out_fd, out);
    render_invalidate(nterm.render);
}

void close_at_exit() { term_close(); }

// Raw modes, the alternate screen, the mouse (not under GNU screen) and the
// Alt keys once the terminal said it is xterm; the screen is drawn by the
// next refresh. The terminal is asked who it is only once: the first frames
// go without REP and do not wait for the answer.
void take_screen() {
    input_resume();
    raw_modes_on();
    nterm.active = true;
    std::string bytes = string_cap("smcup");
    if (!nterm.under_screen) {
        bytes += kMouseOn;
        if (!nterm.mouse_restored) add_to_restore_sequence(kMouseOff);
        nterm.mouse_restored = true;
    }
    if (nterm.alt_keys) bytes += to_outer_terminal(kAltKeysOn);
    if (!nterm.asked_identity) {
        nterm.asked_identity = true;
        bytes += to_outer_terminal(kIdentify);
        input_answers_asked();
    }
    write_all(nterm.out_fd, bytes);
}

}  // namespace

void term_read_size() {
    struct winsize ws {};
    int rows = 0, cols = 0;
    if ((ioctl(nterm.out_fd, TIOCGWINSZ, &ws) == 0 || ioctl(nterm.in_fd, TIOCGWINSZ, &ws) == 0) && ws.ws_row > 0 &&
        ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
    } else {
        rows = env_number("LINES");
        cols = env_number("COLUMNS");
    }
    if (rows <= 0) rows = tigetnum("lines") > 0 ? tigetnum("lines") : 24;
    if (cols <= 0) cols = tigetnum("cols") > 0 ? tigetnum("cols") : 80;
    nterm.caps.rows = rows;
    nterm.caps.cols = cols;
}

bool term_open_on_fd(int in_fd, int out_fd, const char* term) {
    if (nterm.open) return true;
    if (!term || !*term) term = std::getenv("TERM");
    if (!term || !*term) term = "xterm";
    int err = 0;
    nterm.refused_for.clear();
    if (setupterm(const_cast<char*>(term), out_fd, &err) != OK) {
        nterm.refused_for = "kein terminfo-Eintrag";
        return false;
    }
    if (!caps_from_terminfo(nterm.caps, nterm.refused_for)) {
        nterm.refused_for = "es fehlt " + nterm.refused_for;
        del_curterm(cur_term);
        return false;
    }
    nterm.open = true;
    nterm.asked_identity = false;
    nterm.frame_shown = false;
    nterm.alt_keys = false;
    nterm.under_screen = under_gnu_screen(term);
    nterm.in_fd = in_fd;
    nterm.out_fd = out_fd;
    nterm.closed = false;
    nterm.render = RenderState{};
    term_read_size();
    remember_restore_sequence();
    input_setup();
    static bool registered = false;
    if (!registered && std::atexit(close_at_exit) == 0) registered = true;
    nterm.active = false;
    ask_to_grow();
    // Nothing to draw yet: the program's first refresh brings the screen,
    // one frame sooner than a blank one before it.
    take_screen();
    return true;
}

void term_open() {
    if (nterm.open) return;
    if (!term_open_on_fd(0, 1, nullptr)) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "%s%s): %s.\n",
                     shown_text("gedan: Dieses Terminal kann nicht benutzt werden (TERM="_cp).c_str(), term ? term : "",
                     nterm.refused_for.c_str());
        std::exit(1);
    }
}

void term_enter() {
    if (!nterm.open || nterm.active) return;
    if (nterm.grow_again) {
        // The started program did not run: ask again for the size we need.
        nterm.grow_again = false;
        term_read_size();
        ask_to_grow();
    }
    take_screen();
    term_redraw_all();
}

void term_leave() {
    if (!nterm.open || !nterm.active) return;
    write_all(nterm.out_fd, nterm.restore_seq);
    raw_modes_off();
    nterm.active = false;
}

void term_close() {
    if (!nterm.open) return;
    term_leave();
    give_size_back();
    input_teardown(false);
    del_curterm(cur_term);
    nterm.open = false;
}

bool term_is_open() { return nterm.open; }

void term_redraw_all() {
    if (!nterm.open || !nterm.active) return;
    term_read_size();
    render_invalidate(nterm.render);
    nterm.notice_size = 0;
    term_refresh();
}

namespace {

void refresh(bool unless_input) {
    if (!nterm.open) return;
    if (!nterm.active) term_enter();  // back from term_suspend
    nterm.too_small = nterm.caps.cols < kScreenCols || nterm.caps.rows < needed_rows();
    if (nterm.too_small) {
        show_size_notice();
        return;
    }
    if (unless_input && input_unread()) return;
    nterm.notice_size = 0;
    nterm.frame_shown = true;
    std::string frame = render_frame(nterm.render, vscreen, nterm.caps);
    if (!frame.empty()) write_all(nterm.out_fd, frame);
}

}  // namespace

void term_refresh() { refresh(false); }
void term_refresh_when_idle() { refresh(true); }

int term_max_rows() {
    if (!nterm.open || nterm.caps.rows < kScreenRows) return kScreenRows;
    return nterm.caps.rows > kMaxScreenRows ? kMaxScreenRows : nterm.caps.rows;
}

void term_named(const std::string& version) {
    // Under screen the answer is the outer terminal's; screen repeats nothing.
    if (!nterm.under_screen) nterm.caps.rep = term_rep_for_version(version);
    if (version.rfind("XTerm(", 0) == 0 && !nterm.alt_keys) alt_keys_on();
}

void term_mouse_moved(int, int) {}

// A program started in place of this one finds the terminal and the signal
// dispositions as they were before this program began.
void term_lend() { term_leave(); }

void term_take_back() {
    input_forget_stops();
    term_enter();
}

void term_suspend() {
    term_leave();
    nterm.grow_again = nterm.asked_rows != 0;
    give_size_back();
    input_teardown(true);
}
