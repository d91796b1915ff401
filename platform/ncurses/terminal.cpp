// The program's terminal: ncursesw draws the virtual screen on the alternate
// screen as UTF-8. A shadow copy of what the terminal shows keeps each
// refresh down to the cells that changed; curses then sends only those.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/ncurses/backend.h"

NcursesTerm nterm;

namespace {

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

SCREEN* curses_screen = nullptr;  // the curses screen of nterm
FILE* screen_out = nullptr;
FILE* screen_in = nullptr;

// CP437 text as the terminal shows it.
std::string shown_text(const std::string& cp437_text) {
    std::string s;
    for (char c : cp437_text) s += cell_glyph_utf8(uint8_t(c));
    return s;
}

void write_all(int fd, const char* s) {
    size_t left = std::strlen(s);
    while (left > 0) {
        ssize_t n = write(fd, s, left);
        if (n <= 0) return;
        s += n;
        left -= size_t(n);
    }
}

// Wide characters need a UTF-8 locale whatever the user's settings are.
void utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    if (set && std::strcmp(set, "UTF-8") == 0) return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

void remember_restore_sequence() {
    std::string s = kMouseOff;
    s += "\x1b[0m\x1b[?25h";
    const char* rmcup = tigetstr("rmcup");
    if (rmcup && rmcup != reinterpret_cast<char*>(-1)) s += rmcup;
    std::snprintf(nterm.restore_seq, sizeof nterm.restore_seq, "%s", s.c_str());
}

void put_cell(int r, int c, const Cell& cell) {
    wchar_t wc[2] = {wchar_t(cell_glyph(cell.ch)), 0};
    unsigned attrs = 0;
    int pair = 0;
    colours_for(cell.attr, attrs, pair);
    cchar_t cc;
    setcchar(&cc, wc, attrs, short(pair), nullptr);
    mvwadd_wch(stdscr, r, c, &cc);
}

// Words of the notice, wrapped to the terminal's width.
void show_size_notice() {
    static const std::string notice =
        shown_text("Das Fenster ist zu klein: gedan braucht mindestens 80 x 25 Zeichen."_cp);
    werase(stdscr);
    int width = COLS > 0 ? COLS : 1;
    int row = 0;
    std::string line, word;
    auto flush_line = [&] {
        if (!line.empty()) mvwaddstr(stdscr, row++, 0, line.c_str());
        line.clear();
    };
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
    wmove(stdscr, 0, 0);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    nterm.shown_valid = false;
    nterm.shown_cursor = -1;
}

// Returns true when a cell had to be sent.
bool draw_changes() {
    bool changed = !nterm.shown_valid;
    int rows = vscreen.rows < LINES ? vscreen.rows : LINES;
    if (rows > kMaxScreenRows) rows = kMaxScreenRows;
    if (rows != nterm.shown_rows) {
        werase(stdscr);
        nterm.shown_valid = false;
    nterm.shown_cursor = -1;
        nterm.shown_rows = rows;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            const Cell& cell = vscreen.cells[r][c];
            if (nterm.shown_valid && cell == nterm.shown[r][c]) continue;
            put_cell(r, c, cell);
            nterm.shown[r][c] = cell;
            changed = true;
        }
    nterm.shown_valid = true;
    return changed;
}

// Returns true when the cursor moved, appeared or went.
bool place_cursor(bool cells_sent) {
    bool visible = vscreen.cursor_visible && vscreen.cursor_row >= 1 && vscreen.cursor_row <= nterm.shown_rows &&
                   vscreen.cursor_col >= 1 && vscreen.cursor_col <= kScreenCols;
    int where = visible ? vscreen.cursor_row * 256 + vscreen.cursor_col : 0;
    // Sending cells moves the terminal's cursor, so it is placed again then.
    if (where == nterm.shown_cursor && !cells_sent) return false;
    nterm.shown_cursor = where;
    if (visible) wmove(stdscr, vscreen.cursor_row - 1, vscreen.cursor_col - 1);
    curs_set(visible ? 1 : 0);
    return true;
}

void close_at_exit() { term_close(); }

bool can_address_cells() {
    const char* cup = tigetstr("cup");
    return cup && cup != reinterpret_cast<char*>(-1) && *cup;
}

}  // namespace

bool term_open_on_fd(int in_fd, int out_fd, const char* term) {
    if (nterm.open) return true;
    utf8_locale();
    if (!term || !*term) term = std::getenv("TERM");
    if (!term || !*term) term = "xterm";
    // Copies for curses' FILEs, closed on exec so a launched program does
    // not inherit them.
    int out_copy = fcntl(out_fd, F_DUPFD_CLOEXEC, 0);
    int in_copy = fcntl(in_fd, F_DUPFD_CLOEXEC, 0);
    screen_out = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
    screen_in = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
    // A whole frame leaves in one write instead of one per row.
    if (screen_out) setvbuf(screen_out, nullptr, _IOFBF, 1 << 16);
    curses_screen = (screen_out && screen_in) ? newterm(term, screen_out, screen_in) : nullptr;
    if (curses_screen) {
        set_term(curses_screen);
        if (!can_address_cells()) {  // a full-screen program needs cursor addressing
            endwin();
            delscreen(curses_screen);
            curses_screen = nullptr;
        }
    }
    if (!curses_screen) {
        if (screen_out) std::fclose(screen_out);
        if (screen_in) std::fclose(screen_in);
        screen_out = screen_in = nullptr;
        return false;
    }
    nterm.open = true;
    nterm.in_fd = in_fd;
    nterm.out_fd = out_fd;
    nterm.closed = false;
    raw();
    noecho();
    nonl();
    typeahead(-1);  // we read the input ourselves; curses must not peek at it
    colours_setup();
    remember_restore_sequence();
    input_setup();
    static bool registered = false;
    if (!registered && std::atexit(close_at_exit) == 0) registered = true;
    nterm.active = false;
    term_enter();
    return true;
}

void term_open() {
    if (nterm.open) return;
    if (!term_open_on_fd(0, 1, nullptr)) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "%s%s).\n", shown_text("gedan: Dieses Terminal kann nicht benutzt werden (TERM="_cp).c_str(),
                     term ? term : "");
        std::exit(1);
    }
}

void term_enter() {
    if (!nterm.open || nterm.active) return;
    raw_modes_on();
    nterm.active = true;
    term_redraw_all();
    write_all(nterm.out_fd, kMouseOn);
}

void term_leave() {
    if (!nterm.open || !nterm.active) return;
    write_all(nterm.out_fd, kMouseOff);
    endwin();
    raw_modes_off();
    nterm.active = false;
}

void term_close() {
    if (!nterm.open) return;
    term_leave();
    input_teardown();
    delscreen(curses_screen);
    std::fclose(screen_out);
    std::fclose(screen_in);
    curses_screen = nullptr;
    screen_out = screen_in = nullptr;
    nterm.open = false;
    nterm.shown_valid = false;
    nterm.shown_cursor = -1;
    nterm.shown_rows = 0;
}

bool term_is_open() { return nterm.open; }

void term_redraw_all() {
    if (!nterm.open || !nterm.active) return;
    struct winsize ws{};
    if (ioctl(nterm.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    werase(stdscr);
    nterm.shown_valid = false;
    nterm.shown_cursor = -1;
    nterm.shown_rows = 0;
    term_refresh();
}

void term_refresh() {
    if (!nterm.open) return;
    if (!nterm.active) term_enter();  // back from term_suspend
    nterm.too_small = COLS < kScreenCols || LINES < 25;
    if (nterm.too_small) {
        show_size_notice();
        return;
    }
    // Idle waits refresh often; with nothing new, curses is not asked at all.
    bool changed = draw_changes();
    if (!place_cursor(changed) && !changed) return;
    wnoutrefresh(stdscr);
    doupdate();
}

int term_max_rows() {
    if (!nterm.open || LINES < 25) return 25;
    return LINES > kMaxScreenRows ? kMaxScreenRows : LINES;
}

void term_mouse_moved(int, int) {}

void term_suspend() { term_leave(); }
