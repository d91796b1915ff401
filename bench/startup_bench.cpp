// Start-up of the real program under a pseudo-terminal: the time from exec
// to the first complete desktop (the main menu bar's text has arrived) and
// the peak memory of the process, next to vim opening and quitting on the
// same machine. The goals: under 20 ms, under 10 MB, and no slower than vim.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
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

struct RunResult {
    double ready_seconds = -1;  // exec to the awaited text, -1 when it never came
    long peak_kb = 0;           // maximum resident set of the child
};

// Reads the terminal until text has arrived or the seconds have passed.
bool read_until(int fd, const std::string& text, double seconds) {
    std::string seen;
    double end = now_seconds() + seconds;
    while (now_seconds() < end) {
        struct pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, size_t(n));
        if (seen.find(text) != std::string::npos) return true;
        if (seen.size() > 8 * text.size() + 65536) seen.erase(0, seen.size() - text.size());
    }
    return false;
}

// Drains the terminal until the child has gone, then collects its usage.
long reap(pid_t pid, int fd) {
    int status = 0;
    struct rusage usage{};
    double end = now_seconds() + 5;
    while (now_seconds() < end) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) return usage.ru_maxrss;
        char buf[4096];
        struct pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && read(fd, buf, sizeof buf) <= 0) continue;
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

// Starts argv on an 80x25 pseudo-terminal, waits for ready_text, sends
// quit_keys and waits for the end.
RunResult run_on_pty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& ready_text, const std::string& quit_keys) {
    RunResult r;
    struct winsize size{25, 80, 0, 0};
    int fd = -1;
    double start = now_seconds();
    pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid < 0) return r;
    if (pid == 0) {
        exec_with_env(argv, env);
    }
    if (read_until(fd, ready_text, 5)) r.ready_seconds = now_seconds() - start;
    if (write(fd, quit_keys.data(), quit_keys.size()) < 0) r.ready_seconds = -1;
    r.peak_kb = reap(pid, fd);
    close(fd);
    return r;
}

// A data directory that has seen a start before, so no first-run question.
struct DataDir : BenchDataDir {
    DataDir() : BenchDataDir("gedan-startup") {}
};

struct Figures {
    std::vector<double> seconds;
    long peak_kb = 0;
    double median_ms() const {
        if (seconds.empty()) return -1;
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2] * 1000;
    }
};
Figures gedan_figures, vim_figures;

void measure(benchmark::State& state, Figures& figures, const std::vector<std::string>& argv,
             const std::vector<std::string>& env, const std::string& ready, const std::string& quit) {
    for (auto _ : state) {
        RunResult r = run_on_pty(argv, env, ready, quit);
        if (r.ready_seconds < 0) {
            state.SkipWithError("the program did not show its screen");
            return;
        }
        state.SetIterationTime(r.ready_seconds);
        figures.seconds.push_back(r.ready_seconds);
        figures.peak_kb = std::max(figures.peak_kb, r.peak_kb);
    }
    state.counters["median_ms"] = figures.median_ms();
    state.counters["peak_MB"] = double(figures.peak_kb) / 1024;
}

void BM_GedanExecToDesktop(benchmark::State& state) {
    DataDir dir;
    std::vector<std::string> env = {"GEDAN_HOME=" + dir.path, "XDG_DATA_HOME=" + dir.path, "GEDAN_SOUND=off",
                                    "TERM=xterm-256color", "ESCDELAY=1"};
    // The first pass opens the card view: Quit there, then Esc on the bar.
    measure(state, gedan_figures, {GEDAN_BINARY}, env, "Einstellungen", "q\x1b");
}
BENCHMARK(BM_GedanExecToDesktop)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

bool have_vim() { return std::system("command -v vim >/dev/null 2>&1") == 0; }

void BM_VimOpenAndQuit(benchmark::State& state) {
    if (!have_vim()) {
        state.SkipWithError("vim is not installed");
        return;
    }
    measure(state, vim_figures, {"vim", "-u", "NONE", "-i", "NONE", "-N"}, {"TERM=xterm-256color"},
            "VIM - Vi IMproved", "\x1b:qa!\r");
}
BENCHMARK(BM_VimOpenAndQuit)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\ngedan exec to desktop: median %.1f ms (goal < 20 ms), peak %.1f MB (goal < 10 MB)\n",
                gedan_figures.median_ms(), double(gedan_figures.peak_kb) / 1024);
    if (!vim_figures.seconds.empty() && !gedan_figures.seconds.empty())
        std::printf("vim -u NONE -i NONE: median %.1f ms, peak %.1f MB; gedan/vim time ratio %.2f (goal <= 1)\n",
                    vim_figures.median_ms(), double(vim_figures.peak_kb) / 1024,
                    gedan_figures.median_ms() / vim_figures.median_ms());
    return 0;
}
