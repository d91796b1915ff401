// Terminal input and signals. Keys are read as raw bytes and decoded by
// platform/keydecode (curses never reads the input). Signal handlers only
// write to a self-pipe; term_poll_event acts on them, so a resize, a stop or
// a hang-up is handled between two events, never inside a drawing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/end_signals.h"
#include "platform/files/rescue.h"
#include "platform/terminal/ncurses/backend.h"

// terminfo after our own headers: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace {

struct TerminalInput {
    int pipe_rd = -1;                // self-pipe of the signal handlers (signal_pipe_wr its other end)
    std::string pending;             // bytes read but not yet decoded
    long long prefix_since_ms = -1;  // when an incomplete sequence began
    long long asked_ms = -1;         // when the terminal was asked who it is, until its answers came
    bool identified = false;         // an XTVERSION answer came before the attributes
};

TerminalInput term_input;

// What the handlers read and write: plain storage that exit() does not
// destroy, since the ending signals' handlers stay until the process is gone.
volatile sig_atomic_t pending_signals[NSIG];
volatile sig_atomic_t signal_pipe_wr = -1;
struct Handlers {
    struct sigaction old_actions[NSIG];  // handlers found at the first term_open
    bool actions_recorded;               // old_actions holds them
    bool installed;
};
Handlers handlers;

// While the terminal's answers are awaited, a lone ESC may be the start of
// one that is still on its way, so it waits longer before it is the Esc key;
// a terminal that does not answer stops being waited for after a while.
constexpr int kAnswerEscapeMs = 200;
constexpr int kAnswerWaitMs = 2000;

// Every signal whose default would end the program, but those it ignores
// on purpose, either ends it in order (platform/files/end_signals.h) or, as
// a crash, gives the terminal back before it dies.
// Noted for the loop: a resize, a stop, a continue.
constexpr int kScreenSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Ignored, so that the call fails and the program reports it: a file size
// limit makes the write fail (61), a reader gone makes it fail too.
constexpr int kIgnoredSignals[] = {SIGXFSZ, SIGPIPE};

// Calls f for each signal whose handler notes it for the loop.
template <typename F>
void for_event_signals(F f) {
    for (int sig : kScreenSignals) f(sig);
    int count = 0;
    const int* ends = end_signals(count);
    for (int i = 0; i < count; ++i) f(ends[i]);
}

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void on_event_signal(int sig) {
    int saved = errno;
    pending_signals[sig] = 1;
    if (is_end_signal(sig)) end_signal_note(sig);  // a printer's wait gives up
    char b = char(sig);
    if (signal_pipe_wr >= 0) [[maybe_unused]]
        ssize_t n = write(signal_pipe_wr, &b, 1);
    errno = saved;
}

// Only async-signal-safe calls: the terminal back to the user first (a
// second fault in what follows then still leaves it usable), the open work
// to rescue files, the report on the user's screen, then the handler found
// at start (the default: die as the signal would have made us die) gets the
// signal once this one returns.
void on_crash_signal(int sig) {
    if (nterm.active) {
        [[maybe_unused]] ssize_t n = write(nterm.out_fd, nterm.restore_seq, std::strlen(nterm.restore_seq));
        if (nterm.in_is_tty) tcsetattr(nterm.in_fd, TCSANOW, &nterm.saved_in);
    }
    crash_rescue_run(sig);
    crash_rescue_tell();
    sigaction(sig, &handlers.old_actions[sig], nullptr);
    raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, handlers.actions_recorded ? nullptr : &handlers.old_actions[sig]);
}

bool found_ignored(int sig) { return handlers.old_actions[sig].sa_handler == SIG_IGN; }

void make_pipe() {
    if (term_input.pipe_rd >= 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    for (int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    term_input.pipe_rd = fds[0];
    signal_pipe_wr = fds[1];
}

void add_terminfo(const char* cap, Key k) {
    const char* s = tigetstr(cap);
    if (s && s != reinterpret_cast<const char*>(-1)) keydecode_add(nterm.decoder, s, k);
}

void load_terminfo_keys() {
    static const char* const fkeys[] = {"kf1", "kf2", "kf3", "kf4", "kf5", "kf6", "kf7", "kf8", "kf9", "kf10"};
    for (int i = 0; i < 10; ++i) add_terminfo(fkeys[i], Key{0, uint8_t(59 + i)});
    // xterm's numbering: kf13-kf22 Shift+F1-F10, kf25-kf34 Ctrl+F1-F10.
    for (int i = 0; i < 10; ++i) {
        add_terminfo(("kf" + std::to_string(13 + i)).c_str(), Key{0, uint8_t(84 + i)});
        add_terminfo(("kf" + std::to_string(25 + i)).c_str(), Key{0, uint8_t(94 + i)});
    }
    add_terminfo("kf11", Key{0, 133});
    add_terminfo("kf12", Key{0, 134});
    add_terminfo("khome", keys::home);
    add_terminfo("kend", keys::end);
    add_terminfo("kpp", keys::pgup);
    add_terminfo("knp", keys::pgdn);
    add_terminfo("kich1", keys::ins);
    add_terminfo("kdch1", keys::del);
    add_terminfo("kcuu1", keys::up);
    add_terminfo("kcud1", keys::down);
    add_terminfo("kcub1", keys::left);
    add_terminfo("kcuf1", keys::right);
    add_terminfo("kcbt", Key{0, 15});
    add_terminfo("kHOM5", keys::ctrl_home);
    add_terminfo("kEND5", keys::ctrl_end);
    add_terminfo("kPRV5", keys::ctrl_pgup);
    add_terminfo("kNXT5", keys::ctrl_pgdn);
    add_terminfo("kLFT5", Key{0, 115});
    add_terminfo("kRIT5", Key{0, 116});
    add_terminfo("kUP5", Key{0, 141});
    add_terminfo("kDN5", Key{0, 145});
}

int escape_delay() {
    const char* e = std::getenv("ESCDELAY");
    if (e && *e) {
        char* end = nullptr;
        long v = std::strtol(e, &end, 10);
        if (end && *end == '\0' && v >= 0 && v <= 10000) return int(v);
    }
    return 25;
}

void drain_pipe() {
    char buf[64];
    while (term_input.pipe_rd >= 0 && read(term_input.pipe_rd, buf, sizeof buf) > 0) {}
}

bool take_signal(int sig) {
    if (!pending_signals[sig]) return false;
    pending_signals[sig] = 0;
    return true;
}

// Stopped by SIGTSTP: the user's screen back while we are stopped.
void stop_self() {
    term_leave();
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, &old);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    pending_signals[SIGCONT] = 0;
    term_enter();
}

// Ctrl+Z stops the program as it does every full-screen program; raw mode
// keeps the terminal from sending SIGTSTP itself.
bool is_suspend_key(const InputEvent& ev) { return ev.kind == InputEvent::key_event && ev.key.ascii == 26; }

InputEvent kind_event(InputEvent::Kind k) {
    InputEvent ev;
    ev.kind = k;
    return ev;
}

void drop_pending_keys();

// Acts on the signals that arrived; true with an event for the caller.
bool handle_signals(InputEvent& ev) {
    drain_pipe();
    int count = 0;
    const int* ends = end_signals(count);
    for (int i = 0; i < count; ++i)
        if (take_signal(ends[i])) nterm.closed = true;
    if (nterm.closed) {
        ev = kind_event(InputEvent::closed);
        return true;
    }
    if (take_signal(SIGTSTP)) {
        stop_self();
        ev = kind_event(InputEvent::resize);
        return true;
    }
    bool redraw = take_signal(SIGCONT);
    redraw = take_signal(SIGWINCH) || redraw;
    if (redraw) {
        if (nterm.active) raw_modes_on();
        bool was_small = nterm.too_small;
        term_redraw_all();
        if (was_small && !nterm.too_small) drop_pending_keys();
        ev = kind_event(InputEvent::resize);
        return true;
    }
    return false;
}

// Reads what the terminal has sent; false when the terminal is gone.
bool read_input() {
    char buf[4096];
    ssize_t n = read(nterm.in_fd, buf, sizeof buf);
    if (n > 0) {
        term_input.pending.append(buf, size_t(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;  // end of file, EIO after a hang-up, or another error
}

bool answers_awaited() {
    if (term_input.asked_ms < 0) return false;
    if (now_ms() - term_input.asked_ms < kAnswerWaitMs) return true;
    term_input.asked_ms = -1;
    return false;
}

int escape_wait_ms() {
    return answers_awaited() && nterm.escape_delay_ms < kAnswerEscapeMs ? kAnswerEscapeMs : nterm.escape_delay_ms;
}

// The terminal's answer to the identification: an XTVERSION answer before
// the attributes names the terminal, and what it repeats turns REP on; the
// attributes end the identification.
void take_answer(TermAnswer answer) {
    if (answer == TermAnswer::version && !term_input.identified) {
        term_input.identified = true;
        term_named(nterm.decoder.version);
    }
    if (answer == TermAnswer::attributes) {
        term_input.identified = true;
        term_input.asked_ms = -1;
    }
}

// Decodes one event from the pending bytes; true when ev is ready.
bool decode_pending(InputEvent& ev) {
    while (!term_input.pending.empty()) {
        bool timed_out = term_input.prefix_since_ms >= 0 && now_ms() - term_input.prefix_since_ms >= escape_wait_ms();
        auto bytes = reinterpret_cast<const uint8_t*>(term_input.pending.data());
        size_t used = keydecode_next(nterm.decoder, bytes, term_input.pending.size(), !timed_out, ev);
        if (used == 0) {
            if (term_input.prefix_since_ms < 0) term_input.prefix_since_ms = now_ms();
            return false;
        }
        term_input.pending.erase(0, used);
        term_input.prefix_since_ms = -1;
        if (nterm.decoder.answer != TermAnswer::none) take_answer(nterm.decoder.answer);
        // A terminal one row short may show the screen from its second row.
        if (ev.kind == InputEvent::mouse_event) ev.row += nterm.render.top - 1;
        if (ev.kind != InputEvent::none) return true;
    }
    return false;
}

// What came while the size notice stood is decoded as it stands and its keys
// dropped, also a lone Esc whose wait was not over yet.
void drop_pending_keys() {
    while (!term_input.pending.empty()) {
        InputEvent ev;
        auto bytes = reinterpret_cast<const uint8_t*>(term_input.pending.data());
        size_t used = keydecode_next(nterm.decoder, bytes, term_input.pending.size(), false, ev);
        term_input.pending.erase(0, used > 0 ? used : term_input.pending.size());
        if (nterm.decoder.answer != TermAnswer::none) take_answer(nterm.decoder.answer);
    }
    term_input.prefix_since_ms = -1;
}

// How long poll may sleep: up to the caller's deadline, and no longer than
// it takes an incomplete sequence to count as complete.
int wait_time(long long deadline) {
    long long now = now_ms();
    long long wait = deadline < 0 ? -1 : (deadline > now ? deadline - now : 0);
    if (term_input.prefix_since_ms >= 0) {
        long long left = term_input.prefix_since_ms + escape_wait_ms() - now;
        if (left < 0) left = 0;
        if (wait < 0 || left < wait) wait = left;
    }
    return int(wait);
}

// While the size notice hides the screen, what is typed is dropped: it would
// act on a screen nobody sees. Before the program has shown anything, Esc, q
// or Ctrl+C there end it (ev becomes the quit event).
bool quits_at_notice(InputEvent& ev) {
    if (nterm.frame_shown || ev.kind != InputEvent::key_event) return false;
    uint8_t a = ev.key.ascii;
    if (a != 27 && a != 'q' && a != 'Q' && a != 3) return false;
    ev = kind_event(InputEvent::quit);
    return true;
}

}  // namespace

void raw_modes_on() {
    struct termios t;
    if (tcgetattr(nterm.in_fd, &t) != 0) return;
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(nterm.in_fd, TCSANOW, &t);
}

void raw_modes_off() {
    if (nterm.in_is_tty) tcsetattr(nterm.in_fd, TCSANOW, &nterm.saved_in);
}

void input_setup() {
    keydecode_init(nterm.decoder);
    load_terminfo_keys();
    nterm.escape_delay_ms = escape_delay();
    nterm.in_is_tty = isatty(nterm.in_fd) && tcgetattr(nterm.in_fd, &nterm.saved_in) == 0;
    term_input.pending.clear();
    term_input.prefix_since_ms = -1;
    term_input.asked_ms = -1;
    term_input.identified = false;
    // A resize or a stop noted before the terminal was open is out of date;
    // a hang-up or SIGTERM noted while the program started still ends it.
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) pending_signals[sig] = 0;
    make_pipe();
    input_resume();
}

void input_resume() {
    if (handlers.installed) return;
    for_event_signals([](int sig) { install(sig, on_event_signal, SA_RESTART); });
    for (int sig : kCrashSignals) install(sig, on_crash_signal, SA_RESETHAND);
    for (int sig : kIgnoredSignals) install(sig, SIG_IGN, 0);
    handlers.actions_recorded = true;
    handlers.installed = true;
}

bool term_available() { return isatty(0) && isatty(1); }

void term_prepare() {
    make_pipe();
    input_resume();
}

// Everything as found, except that a hang-up or SIGTERM on the way out
// (while the sound ends, or the process exits) still cannot kill the
// program: their handler stays and only notes them. A program started in
// place of this one gets their default all the same, as exec resets handlers.
// At the end the ignored signals stay ignored too: the last messages on a
// standard error that is a full file or a closed pipe must not kill the
// program (SIGXFSZ, SIGPIPE); before an exec they are given back, as an
// ignored signal would stay ignored in the program started.
void input_teardown(bool for_exec) {
    if (!handlers.installed) return;
    for_event_signals([](int sig) {
        if (!is_end_signal(sig) || found_ignored(sig)) sigaction(sig, &handlers.old_actions[sig], nullptr);
    });
    for (int sig : kCrashSignals) sigaction(sig, &handlers.old_actions[sig], nullptr);
    if (for_exec)
        for (int sig : kIgnoredSignals) sigaction(sig, &handlers.old_actions[sig], nullptr);
    handlers.installed = false;
}

void input_answers_asked() {
    term_input.asked_ms = now_ms();
    term_input.identified = false;
}

void input_forget_stops() {
    pending_signals[SIGTSTP] = 0;
    pending_signals[SIGCONT] = 0;
}

bool input_unread() {
    if (!term_input.pending.empty() && term_input.prefix_since_ms < 0) return true;
    struct pollfd p {
        nterm.in_fd, POLLIN, 0
    };
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

bool term_poll_event(InputEvent& ev, int timeout_ms) {
    ev = InputEvent{};
    if (nterm.closed || !nterm.open) {
        ev.kind = InputEvent::closed;
        return true;
    }
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        if (handle_signals(ev)) return true;
        if (decode_pending(ev)) {
            if (nterm.too_small && !is_suspend_key(ev)) {
                if (quits_at_notice(ev)) return true;
                continue;
            }
            if (!is_suspend_key(ev)) return true;
            stop_self();
            ev = kind_event(InputEvent::resize);
            return true;
        }
        int wait = wait_time(deadline);
        // Only before a wait is the screen brought up to date: keys typed
        // ahead are all taken in first and answered by one frame.
        if (wait != 0) term_refresh_when_idle();
        struct pollfd fds[2] = {{nterm.in_fd, POLLIN, 0}, {term_input.pipe_rd, POLLIN, 0}};
        int r = poll(fds, term_input.pipe_rd >= 0 ? 2 : 1, wait);
        if (r < 0 && errno != EINTR) {
            nterm.closed = true;
            continue;
        }
        if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            if (!read_input()) nterm.closed = true;
            continue;
        }
        if (r == 0 && term_input.prefix_since_ms >= 0 && wait_time(deadline) == 0 &&
            now_ms() - term_input.prefix_since_ms >= escape_wait_ms())
            continue;  // the sequence is complete as it stands
        if (r == 0 && deadline >= 0 && now_ms() >= deadline) return false;
    }
}
