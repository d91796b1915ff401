// The real program on an 80x25 pseudo-terminal next to vim -u NONE -i NONE,
// in the same run and alternating the two run by run (ABAB): bytes per typed
// character (the memo's page editor against vim's insert mode), bytes for
// one move of the main menu bar (256 colours, and 24-bit colour), the
// desktop repaint after a resize, wake-ups per idle second on the bar, and
// exec to the first complete frame. Prints the figures; no Google Benchmark
// loop, since every figure is one program run.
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

namespace {

double now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    double started = 0;
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    Child c;
    struct winsize size{25, 80, 0, 0};
    c.started = now();
    c.pid = forkpty(&c.fd, nullptr, nullptr, &size);
    if (c.pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return c;
}

// Reads until the text has come; the seconds it took, -1 on time-out.
double read_until(const Child& c, const std::string& text, std::string* seen_out = nullptr) {
    std::string seen;
    double end = now() + 5;
    while (now() < end) {
        struct pollfd p{c.fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return -1;
        seen.append(buf, size_t(n));
        if (seen.find(text) != std::string::npos) {
            if (seen_out) *seen_out = seen;
            return now() - c.started;
        }
    }
    return -1;
}

// Bytes until the terminal has been quiet for quiet_ms.
size_t drain(const Child& c, int quiet_ms = 60) {
    size_t total = 0;
    for (;;) {
        struct pollfd p{c.fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) return total;
        char buf[65536];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return total;
        total += size_t(n);
    }
}

void send(const Child& c, const std::string& keys) { [[maybe_unused]] ssize_t n = write(c.fd, keys.data(), keys.size()); }

void finish(Child& c) {
    kill(c.pid, SIGTERM);
    drain(c, 50);
    int status;
    if (waitpid(c.pid, &status, WNOHANG) != c.pid) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, &status, 0);
    }
    close(c.fd);
}

long context_switches(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

struct DataDir {
    std::string path;
    DataDir() {
        char tmpl[] = "/tmp/gedan-pty-bench-XXXXXX";
        path = mkdtemp(tmpl);
        std::ofstream(path + "/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
    }
    ~DataDir() { std::filesystem::remove_all(path); }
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

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const std::string kTyped = "Gedanken sind frei wer kann sie erraten";

// Bytes per character typed one at a time, each answered before the next.
// The first character is left out: with it comes what the editor still had
// to draw after opening.
double bytes_per_char(Child& c) {
    send(c, "x");
    drain(c, 100);
    size_t total = 0;
    for (char ch : kTyped) {
        send(c, std::string(1, ch));
        size_t got = drain(c, 40);
        if (std::getenv("PTY_BENCH_TRACE")) std::fprintf(stderr, "%zu ", got);
        total += got;
    }
    return double(total) / double(kTyped.size());
}

// A fresh data directory each time, so the memo is empty and opens in its editor.
double gedan_typing() {
    DataDir d;
    Child c = spawn({GEDAN_BINARY}, gedan_env(d, false));
    if (read_until(c, kGedanReady) < 0) return -1;
    drain(c);
    send(c, "m");  // the memo's page editor
    drain(c, 300);
    double b = bytes_per_char(c);
    finish(c);
    return b;
}

double vim_typing() {
    Child c = spawn(kVim, kVimEnv);
    if (read_until(c, kVimReady) < 0) return -1;
    drain(c);
    send(c, "i");
    drain(c, 100);
    double b = bytes_per_char(c);
    finish(c);
    return b;
}

double bar_move(const DataDir& d, bool truecolor) {
    Child c = spawn({GEDAN_BINARY}, gedan_env(d, truecolor));
    if (read_until(c, kGedanReady) < 0) return -1;
    drain(c);
    std::vector<double> moves;
    for (int i = 0; i < 5; ++i) {
        send(c, "\x1b[C");
        moves.push_back(double(drain(c)));
    }
    finish(c);
    return median(moves);
}

double repaint_after_resize(const DataDir& d) {
    Child c = spawn({GEDAN_BINARY}, gedan_env(d, false));
    if (read_until(c, kGedanReady) < 0) return -1;
    drain(c);
    struct winsize size{30, 100, 0, 0};
    ioctl(c.fd, TIOCSWINSZ, &size);
    double b = double(drain(c, 200));
    finish(c);
    return b;
}

double idle_wakeups(const DataDir& d) {
    Child c = spawn({GEDAN_BINARY}, gedan_env(d, false));
    if (read_until(c, kGedanReady) < 0) return -1;
    drain(c, 300);
    long before = context_switches(c.pid);
    struct timespec second{1, 0};
    nanosleep(&second, nullptr);
    long after = context_switches(c.pid);
    finish(c);
    return double(after - before);
}

double exec_to_frame(const std::vector<std::string>& argv, const std::vector<std::string>& env, const char* ready) {
    Child c = spawn(argv, env);
    double t = read_until(c, ready);
    finish(c);
    return t;
}

}  // namespace

int main() {
    DataDir d;
    bool vim = std::system("command -v vim >/dev/null 2>&1") == 0;
    std::vector<double> g_chars, v_chars, g_start, v_start;
    // ABAB: gedan and vim take turns, so both see the same machine load.
    for (int run = 0; run < 5; ++run) {
        g_chars.push_back(gedan_typing());
        if (vim) v_chars.push_back(vim_typing());
    }
    for (int run = 0; run < 30; ++run) {
        g_start.push_back(exec_to_frame({GEDAN_BINARY}, gedan_env(d, false), kGedanReady));
        if (vim) v_start.push_back(exec_to_frame(kVim, kVimEnv, kVimReady));
    }
    std::printf("bytes per typed character: gedan %.1f, vim %.1f (goal: gedan <= vim)\n", median(g_chars),
                median(v_chars));
    std::printf("bar move by one item, 256 colours: %.0f B (goal <= 60)\n", bar_move(d, false));
    std::printf("bar move by one item, 24-bit colour: %.0f B (goal <= 90)\n", bar_move(d, true));
    std::printf("desktop repaint after a resize: %.0f B (goal <= 3072)\n", repaint_after_resize(d));
    std::printf("context switches in one idle second on the bar: %.0f (goal 0)\n", idle_wakeups(d));
    double gs = median(g_start) * 1000, vs = median(v_start) * 1000;
    std::printf("exec to first complete frame: gedan %.1f ms, vim %.1f ms, ratio %.2f (goal <= 0.6)\n", gs, vs,
                vim ? gs / vs : -1.0);
    return 0;
}
