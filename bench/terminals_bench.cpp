// The real program on an 80x25 pseudo-terminal that answers who it is as
// xterm does, or does not answer at all (many that call themselves
// xterm-256color): the bytes of a desktop repaint, of a bar move (256 and
// 24-bit colours) and per typed character for both, each with its goals; keys typed ahead (44 in one read) answered in
// at most 3 frames, next to vim; Enter, Up and Down in the page editor in
// one write() each. Prints the figures with their goals; no Google
// Benchmark loop, since every figure is one program run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench_support.h"

namespace {

// XTVERSION and DA1 as xterm answers them.
constexpr const char* kXtermAnswer = "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c";
constexpr const char* kIdentify = "\x1b[c";
const std::string kTypedAhead = "Gedanken sind frei, wer kann sie erraten? Ja!";  // 44 keys

bool read_some(PtyChild& c, int timeout_ms) {
    struct pollfd p {
        c.fd, POLLIN, 0
    };
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n <= 0) return false;
    c.seen.append(buf, size_t(n));
    return true;
}

bool read_until(PtyChild& c, const std::string& text, size_t from = 0) {
    double end = now_seconds() + 5;
    while (c.seen.find(text, from) == std::string::npos) {
        if (now_seconds() > end) return false;
        read_some(c, 50);
    }
    return true;
}

// Bytes until the terminal has been quiet for quiet_ms.
size_t drain(PtyChild& c, int quiet_ms = 60) {
    size_t before = c.seen.size();
    while (read_some(c, quiet_ms)) {}
    return c.seen.size() - before;
}

struct DataDir : BenchDataDir {
    DataDir() : BenchDataDir("gedan-terminals-bench") {}
};

std::vector<std::string> gedan_env(const DataDir& d, bool truecolor = false) {
    return {"GEDAN_HOME=" + d.path,
            "XDG_DATA_HOME=" + d.path,
            "GEDAN_SOUND=off",
            "TERM=xterm-256color",
            truecolor ? "COLORTERM=truecolor" : "COLORTERM=",
            "ESCDELAY=1"};
}

// The desktop and the card view; the terminal answers once the first frames
// are there (as a slow line would), and the card view is left for the bar.
bool open_bar(PtyChild& c, bool identified) {
    if (!read_until(c, kIdentify) || !read_until(c, "F1 = Hilfe") || !read_until(c, "neu sortieren")) return false;
    drain(c);
    if (identified) send_keys(c, kXtermAnswer);
    drain(c, 100);
    // Without an answer a lone Esc waits 200 ms in case it begins one.
    send_keys(c, "\x1b");
    drain(c, 300);
    return true;
}

// Bytes and write() calls of the answer to one key (or burst of keys).
struct Answer {
    double bytes = 0;
    long writes = 0;
};

Answer answer_to(PtyChild& c, const std::string& keys, int quiet_ms) {
    long before = write_calls(c.pid);
    send_keys(c, keys);
    Answer a;
    a.bytes = double(drain(c, quiet_ms));
    a.writes = write_calls(c.pid) - before;
    return a;
}

// The memo's page editor, on a fresh data directory whose memo is empty.
bool open_memo_editor(PtyChild& c, DataDir& d, bool identified) {
    c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d));
    if (!open_bar(c, identified)) return false;
    send_keys(c, "m");
    size_t mark = c.seen.size();
    if (!read_until(c, "Memo aendern", mark)) return false;
    drain(c, 100);
    return true;
}

struct Figures {
    std::vector<double> repaint, bar, bar24, typed;
};

// Desktop repaint after a resize, the bar moved along, characters typed one
// at a time into the memo.
void measure_bytes(bool identified, Figures& f) {
    DataDir d;
    PtyChild c = spawn_on_pty({GEDAN_BINARY}, gedan_env(d));
    if (open_bar(c, identified)) {
        for (int i = 0; i < 6; ++i) f.bar.push_back(answer_to(c, "\x1b[C", 60).bytes);
        struct winsize size {
            30, 100, 0, 0
        };
        ioctl(c.fd, TIOCSWINSZ, &size);
        f.repaint.push_back(double(drain(c, 200)));
    }
    end_on_pty(c);
    DataDir t;
    PtyChild c24 = spawn_on_pty({GEDAN_BINARY}, gedan_env(t, true));
    if (open_bar(c24, identified))
        for (int i = 0; i < 6; ++i) f.bar24.push_back(answer_to(c24, "\x1b[C", 60).bytes);
    end_on_pty(c24);
    DataDir m;
    PtyChild e;
    if (open_memo_editor(e, m, identified)) {
        answer_to(e, "x", 100);  // the first character is a frame of its own (the memo's stamp)
        for (char ch : std::string("Gedanken sind frei")) f.typed.push_back(answer_to(e, std::string(1, ch), 40).bytes);
    }
    end_on_pty(e);
}

double mean(const std::vector<double>& v) {
    double t = 0;
    for (double x : v) t += x;
    return v.empty() ? -1 : t / double(v.size());
}

std::string format(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::string spread(std::vector<double> v, const char* unit = " B") {
    if (v.empty()) return "no runs";
    std::sort(v.begin(), v.end());
    return format("min %.0f / median %.0f / max %.0f%s", v.front(), v[v.size() / 2], v.back(), unit);
}

// write() calls for keys typed ahead in one read: gedan's memo editor.
long gedan_burst() {
    DataDir d;
    PtyChild c;
    long writes = -1;
    if (open_memo_editor(c, d, true)) writes = answer_to(c, kTypedAhead, 200).writes;
    end_on_pty(c);
    return writes;
}

long vim_burst() {
    PtyChild c = spawn_on_pty({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n"}, {"TERM=xterm-256color", "COLORTERM="});
    long writes = -1;
    if (read_until(c, "VIM - Vi IMproved")) {
        drain(c);
        answer_to(c, "i", 100);
        writes = answer_to(c, kTypedAhead, 200).writes;
    }
    end_on_pty(c);
    return writes;
}

// write() calls of Enter, Up and Down in the page editor, one key at a time.
std::vector<double> editor_line_moves() {
    DataDir d;
    PtyChild c;
    std::vector<double> writes;
    if (open_memo_editor(c, d, true)) {
        answer_to(c, "x", 100);
        for (const char* key : {"\r", "\r", "\x1b[A", "\x1b[B", "\r", "\x1b[A", "\x1b[A", "\x1b[B"})
            writes.push_back(double(answer_to(c, key, 60).writes));
    }
    end_on_pty(c);
    return writes;
}

}  // namespace

int main() {
    bool vim = std::system("command -v vim >/dev/null 2>&1") == 0;
    Figures xterm, unknown;
    std::vector<long> g_burst, v_burst;
    // In turns: the two terminals, and gedan and vim.
    for (int run = 0; run < 5; ++run) {
        measure_bytes(true, xterm);
        measure_bytes(false, unknown);
        g_burst.push_back(gedan_burst());
        if (vim) v_burst.push_back(vim_burst());
    }
    // The repaint may be larger where no answer says REP may be used.
    for (auto [name, f, repaint_goal] :
         {std::tuple<const char*, Figures*, double>{"identified xterm", &xterm, 3072}, {"no answer", &unknown, 5500}}) {
        std::printf("%s: desktop repaint after a resize %s\n", name, spread(f->repaint).c_str());
        std::printf("%s: bar move by one item %s\n", name, spread(f->bar).c_str());
        std::printf("%s: bar move by one item, 24-bit colour %s\n", name, spread(f->bar24).c_str());
        std::printf("%s: per typed character %s, mean %.1f B\n", name, spread(f->typed).c_str(), mean(f->typed));
        const double repaint = f->repaint.empty() ? -1 : median(f->repaint);
        check_goal(repaint > 0 && repaint <= repaint_goal,
                   format("%s: desktop repaint %.0f B (goal <= %.0f)", name, repaint, repaint_goal));
        const double bar = f->bar.empty() ? -1 : *std::max_element(f->bar.begin(), f->bar.end());
        check_goal(bar >= 0 && bar <= 60, format("%s: largest bar move %.0f B (goal <= 60)", name, bar));
        const double bar24 = f->bar24.empty() ? -1 : *std::max_element(f->bar24.begin(), f->bar24.end());
        check_goal(bar24 >= 0 && bar24 <= 90,
                   format("%s: largest bar move in 24-bit colour %.0f B (goal <= 90)", name, bar24));
    }

    std::vector<double> g(g_burst.begin(), g_burst.end()), v(v_burst.begin(), v_burst.end());
    double gm = median(g), vm = median(v);
    std::printf("44 keys typed ahead in one read: gedan %s, vim %s\n", spread(g, " write() calls").c_str(),
                vim ? spread(v, " write() calls").c_str() : "not installed");
    double gmax = g.empty() ? -1 : *std::max_element(g.begin(), g.end());
    check_goal(gm > 0 && gmax <= 3, format("44 keys typed ahead: at most %.0f frames (goal <= 3; vim %.0f)", gmax, vm));
    std::vector<double> moves = editor_line_moves();
    double most = moves.empty() ? -1 : *std::max_element(moves.begin(), moves.end());
    check_goal(most == 1,
               format("Enter, Up and Down in the page editor: at most %.0f write() calls each (goal 1)", most));
    return goals_verdict();
}
