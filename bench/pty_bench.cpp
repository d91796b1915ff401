// The real program on an 80x25 pseudo-terminal next to vim -u NONE -i NONE,
// in the same run and alternating the two run by run (ABAB): bytes per typed
// character (the memo's page editor against vim's insert mode), bytes for
// one move of the main menu bar (256 colours, and 24-bit colour), the
// desktop repaint after a resize, write() calls per frame and wake-ups per
// idle second on the bar, each against its goal (the start-up time is
// startup_bench's). No Google Benchmark loop: every figure is one program run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

// Reads until the text has come; the seconds it took, -1 on time-out.
double read_until(const PtyChild& c, const std::string& text, std::string* seen_out = nullptr) {
    std::string seen;
    double end = now_seconds() + 5;
    while (now_seconds() < end) {
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return -1;
        seen.append(buf, size_t(n));
        if (seen.find(text) != std::string::npos) {
            if (seen_out) *seen_out = seen;
            return now_seconds() - c.started;
        }
    }
    return -1;
}

// Bytes until the terminal has been quiet for quiet_ms.
size_t drain(const PtyChild& c, int quiet_ms = 60) {
    size_t total = 0;
    for (;;) {
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, quiet_ms) <= 0) return total;
        char buf[65536];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return total;
        total += size_t(n);
    }
}

long context_switches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

struct DataDir : BenchDataDir {
    DataDir() : BenchDataDir("gedan-pty-bench") {}
};

std::vector<std::string> gedan_env(const DataDir& d, bool truecolor) {
    std::vector<std::string> env = {"GEDAN_HOME=" + d.path, "XDG_DATA_HOME=" + d.path, "GEDAN_SOUND=off",
                                    "TERM=xterm-256color", "ESCDELAY=1"};
    env.push_back(truecolor ? "COLORTERM=truecolor" : "COLORTERM=");
    return env;
}

// -n: no swap file, so a killed vim leaves nothing behind.
const std::vector<std::string> kVim = {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n"};
const std::vector<std::string> kVimEnv = {"TERM=xterm-256color", "COLORTERM="};
constexpr const char* kGedanReady = "F1 = Hilfe";
constexpr const char* kVimReady = "VIM - Vi IMproved";
// The card view the program opens by itself after the desktop.
constexpr const char* kCardViewReady = "neu sortieren";

// Waits for the desktop and the card view after it, and leaves the card view
// for the main menu bar.
bool open_bar(PtyChild& c) {
    // The card view comes after the desktop, often in the same read.
    if (read_until(c, kCardViewReady) < 0) return false;
    drain(c);
    // The terminal says it is xterm (XTVERSION, then DA1), as a real one
    // would: REP is used only then. terminals_bench has the figures of a
    // terminal that does not answer.
    send_keys(c, "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c");
    drain(c);
    send_keys(c, "\x1b");
    drain(c, 100);
    return true;
}

// Figures of one program's frames: bytes and write() calls per key answered.
struct Frames {
    std::vector<double> bytes;
    long keys = 0;
    long writes = 0;
    void add(const PtyChild& c, const std::string& key, int quiet_ms) {
        long before = write_calls(c.pid);
        send_keys(c, key);
        bytes.push_back(double(drain(c, quiet_ms)));
        writes += write_calls(c.pid) - before;
        ++keys;
    }
    double total() const {
        double t = 0;
        for (double b : bytes) t += b;
        return t;
    }
};

const std::string kTyped = "Gedanken sind frei wer kann sie erraten";

// Characters typed one at a time, each answered before the next. The first
// is counted on its own: with it vim takes its intro text away.
Frames typing(PtyChild& c, double* first) {
    Frames f;
    f.add(c, "x", 100);
    *first = f.bytes[0];
    f = Frames{};
    for (char ch : kTyped) f.add(c, std::string(1, ch), 40);
    if (std::getenv("PTY_BENCH_TRACE")) {
        for (double b : f.bytes) std::fprintf(stderr, "%.0f ", b);
        std::fprintf(stderr, "\n");
    }
    return f;
}

// A fresh data directory each time, so the memo is empty and opens in its
// editor. That takes two menu pauses (the bar's and the memo menu's), so the
// editor's frame is waited for by its title, not by a quiet spell.
Frames gedan_typing(double* first) {
    DataDir d;
    PtyChild c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d, false));
    Frames f;
    if (!open_bar(c)) return f;
    send_keys(c, "m");  // the memo's page editor
    if (read_until(c, "Memo aendern") < 0) return f;
    drain(c, 100);
    f = typing(c, first);
    end_on_pty(c);
    return f;
}

Frames vim_typing(double* first) {
    PtyChild c = spawn_on_pty(kVim, kVimEnv);
    Frames f;
    if (read_until(c, kVimReady) < 0) return f;
    drain(c);
    send_keys(c, "i");
    drain(c, 100);
    f = typing(c, first);
    end_on_pty(c);
    return f;
}

// 44 keys arriving in one read: the write() calls until the screen rests.
const std::string kTypedAhead = "Gedanken sind frei, wer kann sie erraten? Ja";
static_assert(sizeof "Gedanken sind frei, wer kann sie erraten? Ja" - 1 == 44);

long typed_ahead_writes(PtyChild& c) {
    drain(c, 100);
    long before = write_calls(c.pid);
    send_keys(c, kTypedAhead);
    drain(c, 150);
    long writes = write_calls(c.pid) - before;
    end_on_pty(c);
    return writes;
}

long gedan_typed_ahead() {
    DataDir d;
    PtyChild c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d, false));
    if (!open_bar(c)) return -1;
    send_keys(c, "m");
    if (read_until(c, "Memo aendern") < 0) return -1;
    return typed_ahead_writes(c);
}

long vim_typed_ahead() {
    PtyChild c = spawn_on_pty(kVim, kVimEnv);
    if (read_until(c, kVimReady) < 0) return -1;
    drain(c);
    send_keys(c, "i");
    return typed_ahead_writes(c);
}

// Right along the whole bar and round to its first item again.
Frames bar_moves(const DataDir& d, bool truecolor) {
    PtyChild c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d, truecolor));
    Frames f;
    if (!open_bar(c)) return f;
    for (int i = 0; i < 6; ++i) f.add(c, "\x1b[C", 60);
    end_on_pty(c);
    return f;
}

double repaint_after_resize(const DataDir& d) {
    PtyChild c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d, false));
    if (!open_bar(c)) return -1;
    struct winsize size {
        30, 100, 0, 0
    };
    ioctl(c.fd, TIOCSWINSZ, &size);
    double b = double(drain(c, 200));
    end_on_pty(c);
    return b;
}

double idle_wakeups(const DataDir& d) {
    PtyChild c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d, false));
    if (!open_bar(c)) return -1;
    drain(c, 300);
    long before = context_switches(c.pid);
    struct timespec second {
        1, 0
    };
    nanosleep(&second, nullptr);
    long after = context_switches(c.pid);
    end_on_pty(c);
    return double(after - before);
}

}  // namespace

double per_key(const std::vector<Frames>& runs, bool writes) {
    double total = 0, keys = 0;
    for (const Frames& f : runs) {
        total += writes ? double(f.writes) : f.total();
        keys += double(f.keys);
    }
    return keys > 0 ? total / keys : -1;
}

double ratio(double a, double b) { return b > 0 ? a / b : -1; }

std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

int main() {
    DataDir d;
    bool vim = std::system("command -v vim >/dev/null 2>&1") == 0;
    std::vector<Frames> g_typed, v_typed;
    std::vector<double> g_first, v_first;
    // gedan and vim take turns, run by run, so both see the same machine load.
    for (int run = 0; run < 5; ++run) {
        double first = -1;
        g_typed.push_back(gedan_typing(&first));
        g_first.push_back(first);
        if (vim) v_typed.push_back(vim_typing(&first));
        if (vim) v_first.push_back(first);
    }
    double gc = per_key(g_typed, false), vc = per_key(v_typed, false);
    std::printf("bytes per typed character: gedan %.1f, vim %.1f\n", gc, vc);
    std::printf("  the first character typed: gedan %.0f B, vim %.0f B\n", median(g_first), median(v_first));
    if (!vim) goal_not_measured("bytes per typed character gedan <= vim", "vim is not installed");
    else
        check_goal(gc > 0 && vc > 0 && gc <= vc,
                   format("bytes per typed character gedan/vim %.2f (goal <= 1)", ratio(gc, vc)));
    long g_ahead = gedan_typed_ahead(), v_ahead = vim ? vim_typed_ahead() : -1;
    std::printf("44 typed-ahead keys in one read: gedan %ld write() calls, vim %ld\n", g_ahead, v_ahead);
    check_goal(g_ahead > 0 && g_ahead <= 3,
               format("44 typed-ahead keys drawn in %.0f write() calls (goal <= 3)", double(g_ahead)));
    Frames bar256 = bar_moves(d, false), bar24 = bar_moves(d, true);
    auto largest = [](const Frames& f) {
        return f.bytes.empty() ? -1 : *std::max_element(f.bytes.begin(), f.bytes.end());
    };
    check_goal(largest(bar256) >= 0 && largest(bar256) <= 60,
               format("bar move by one item, 256 colours: median %.0f B, largest %.0f B (goal <= 60)",
                      median(bar256.bytes), largest(bar256)));
    check_goal(largest(bar24) >= 0 && largest(bar24) <= 90,
               format("bar move by one item, 24-bit colour: median %.0f B, largest %.0f B (goal <= 90)",
                      median(bar24.bytes), largest(bar24)));
    double repaint = repaint_after_resize(d);
    check_goal(repaint > 0 && repaint <= 3072,
               format("desktop repaint after a resize: %.0f B (goal <= 3072)", repaint));
    double typed_writes = per_key(g_typed, true);
    double bar_writes = double(bar256.writes + bar24.writes) / double(std::max<long>(1, bar256.keys + bar24.keys));
    check_goal(typed_writes > 0 && typed_writes <= 1.0,
               format("write() calls per frame: %.2f per typed character (goal 1)", typed_writes));
    check_goal(bar_writes > 0 && bar_writes <= 1.0,
               format("write() calls per frame: %.2f per bar move (goal 1)", bar_writes));
    double wakeups = idle_wakeups(d);
    check_goal(wakeups == 0, format("context switches in one idle second on the bar: %.0f (goal 0)", wakeups));
    // The start-up time and its goal are startup_bench's.
    return goals_verdict();
}
