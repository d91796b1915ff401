// Start-up of the real program under a pseudo-terminal: the time from exec
// to the first complete desktop (the main menu bar's text has arrived) and
// the peak memory of the process, next to vim opening and quitting on the
// same machine, the two in turns. The goals: at most 0.6 of vim's time
// (the medians), under 10 MB.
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
        struct pollfd p {
            fd, POLLIN, 0
        };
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
    struct rusage usage {};
    double end = now_seconds() + 5;
    while (now_seconds() < end) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) return usage.ru_maxrss;
        char buf[4096];
        struct pollfd p {
            fd, POLLIN, 0
        };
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
    struct winsize size {
        25, 80, 0, 0
    };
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
    int failures = 0;
    void add(const RunResult& r) {
        if (r.ready_seconds < 0) {
            ++failures;
            return;
        }
        seconds.push_back(r.ready_seconds);
        peak_kb = std::max(peak_kb, r.peak_kb);
    }
};

bool have_vim() { return std::system("command -v vim >/dev/null 2>&1") == 0; }

}  // namespace

int main() {
    constexpr int kRuns = 30;
    DataDir dir;
    const std::vector<std::string> env = {"GEDAN_HOME=" + dir.path, "XDG_DATA_HOME=" + dir.path, "GEDAN_SOUND=off",
                                          "TERM=xterm-256color", "ESCDELAY=1"};
    const bool vim = have_vim();
    Figures gedan, vim_figures;
    // gedan and vim in turns, run by run, so both meet the same load. The
    // first pass of gedan opens the card view: Quit there, then Esc on the bar.
    for (int run = 0; run < kRuns; ++run) {
        gedan.add(run_on_pty({GEDAN_BINARY}, env, "Einstellungen", "q\x1b"));
        if (vim)
            vim_figures.add(run_on_pty({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n"}, {"TERM=xterm-256color"},
                                       "VIM - Vi IMproved", "\x1b:qa!\r"));
    }
    std::printf("gedan exec to desktop: %s, peak %.1f MB\n", spread_ms(gedan.seconds).c_str(),
                double(gedan.peak_kb) / 1024);
    if (vim)
        std::printf("vim -u NONE -i NONE exec to its screen: %s, peak %.1f MB\n",
                    spread_ms(vim_figures.seconds).c_str(), double(vim_figures.peak_kb) / 1024);
    const std::string what = "start-up time gedan/vim <= 0.6 (medians, alternated)";
    if (!vim) goal_not_measured(what, "vim is not installed");
    else if (gedan.failures || vim_figures.failures || gedan.seconds.empty() || vim_figures.seconds.empty())
        goal_not_measured(what, "a program did not show its screen");
    else {
        double ratio = median(gedan.seconds) / median(vim_figures.seconds);
        char buf[160];
        std::snprintf(buf, sizeof buf, "start-up time gedan/vim %.2f (goal <= 0.6; medians %.1f / %.1f ms)", ratio,
                      median(gedan.seconds) * 1000, median(vim_figures.seconds) * 1000);
        check_goal(ratio <= 0.6, buf);
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "start-up peak memory %.1f MB (goal < 10 MB)", double(gedan.peak_kb) / 1024);
    check_goal(gedan.peak_kb > 0 && gedan.peak_kb < 10 * 1024, buf);
    return goals_verdict();
}
