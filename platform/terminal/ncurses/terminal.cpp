// The program's terminal: the virtual screen on the alternate screen as
// UTF-8. terminfo says what the terminal can do; platform/render works out
// the bytes of each frame, which leave in a single write().
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
// saved (XTSAVE) and given back (XTRESTORE); terminals without them ignore
// all three.
constexpr const char* kAltKeysOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr const char* kAltKeysOff = "\x1b[?1036;1039r";
// Who is the terminal (XTVERSION), then the primary device attributes,
// which every VT100-like terminal answers: their answer ends the wait.
constexpr const char* kIdentify = "\x1b[>0q\x1b[c";
constexpr int kNeededRows = 25;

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

void remember_restore_sequence() {
    std::string s = kMouseOff;
    s += kAltKeysOff;
    s += "\x1b[m\x1b[?25h";
    std::string rmcup = string_cap("rmcup");
    // Without an alternate screen the shell goes on below the last row.
    s += rmcup.empty() ? "\x1b[999;1H\r\n" : rmcup;
    std::snprintf(nterm.restore_seq, sizeof nterm.restore_seq, "%s", s.c_str());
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
    if (!isatty(nterm.out_fd) || (nterm.caps.rows >= kNeededRows && nterm.caps.cols >= kScreenCols)) return;
    nterm.asked_rows = nterm.caps.rows > kNeededRows ? nterm.caps.rows : kNeededRows;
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

// Rows the open screen needs: 25, or 50 while a 50-line screen is open.
int needed_rows() { return vscreen.rows > kNeededRows ? vscreen.rows : kNeededRows; }

// The notice's words wrapped to the terminal's width, on a blank screen.
void show_size_notice() {
    int size = (needed_rows() * 1000 + nterm.caps.rows) * 1000 + nterm.caps.cols;
    if (nterm.notice_size == size) return;
    nterm.notice_size = size;
    const std::string notice = shown_text("Das Fenster ist zu klein: gedan braucht mindestens 80 x "_cp) +
                               std::to_string(needed_rows()) + shown_text(" Zeichen."_cp);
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

// Raw modes, the alternate screen, the mouse and the Alt keys; the screen
// is drawn by the next refresh. The terminal is asked who it is only once:
// the first frames go without REP and do not wait for the answer.
void take_screen() {
    input_resume();
    raw_modes_on();
    nterm.active = true;
    std::string bytes = string_cap("smcup") + kMouseOn + kAltKeysOn;
    if (!nterm.asked_identity) {
        nterm.asked_identity = true;
        bytes += kIdentify;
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
    input_teardown();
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
    std::string frame = render_frame(nterm.render, vscreen, nterm.caps);
    if (!frame.empty()) write_all(nterm.out_fd, frame);
}

}  // namespace

void term_refresh() { refresh(false); }
void term_refresh_when_idle() { refresh(true); }

int term_max_rows() {
    if (!nterm.open || nterm.caps.rows < kNeededRows) return kNeededRows;
    return nterm.caps.rows > kMaxScreenRows ? kMaxScreenRows : nterm.caps.rows;
}

void term_mouse_moved(int, int) {}

// A program started in place of this one finds the terminal and the signal
// dispositions as they were before this program began.
void term_suspend() {
    term_leave();
    nterm.grow_again = nterm.asked_rows != 0;
    give_size_back();
    input_teardown();
}
