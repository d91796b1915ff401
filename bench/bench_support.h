// What the process benchmarks share: a monotonic clock, the spread of the
// runs (min, median, max), the goals and their verdicts, a data directory
// that has seen a start before (so no first-run question), the child side
// of starting a program with extra variables, and a program on a
// pseudo-terminal.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline double now_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The CPUs this benchmark (and what it starts) may run on: bench/run.sh
// runs each benchmark at all cores, under taskset -c 0,1 and under
// taskset -c 0, and some goals differ between them.
inline int bench_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// "1 core", "2 cores", "15 cores", for the lines of the figures.
inline std::string bench_setting() {
    const int n = bench_cpus();
    return std::to_string(n) + (n == 1 ? " core" : " cores");
}

// The middle run, -1 without runs.
inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "min 1.2 / median 1.4 / max 2.0 ms" of runs in seconds.
inline std::string spread_ms(std::vector<double> v) {
    if (v.empty()) return "no runs";
    std::sort(v.begin(), v.end());
    char buf[96];
    std::snprintf(buf, sizeof buf, "min %.1f / median %.1f / max %.1f ms (%zu runs)", v.front() * 1000,
                  v[v.size() / 2] * 1000, v.back() * 1000, v.size());
    return buf;
}

// The goals this program checked and missed, told again at its end.
inline std::vector<std::string>& missed_goals() {
    static std::vector<std::string> missed;
    return missed;
}

// One goal's verdict as a line of its own; a missed goal is kept.
inline void check_goal(bool met, const std::string& what) {
    std::printf("%s %s\n", met ? "goal met:   " : "GOAL MISSED:", what.c_str());
    if (!met) missed_goals().push_back(what);
}

// A goal that could not be measured here (a peer program missing, a run
// that failed) is not met.
inline void goal_not_measured(const std::string& what, const std::string& why) {
    check_goal(false, what + ": not measured (" + why + ")");
}

// The end of a benchmark program: every missed goal in one line each
// (bench/run.sh gathers the lines beginning "MISSED:"), exit status 1 if any.
inline int goals_verdict() {
    for (const std::string& m : missed_goals()) std::printf("MISSED: %s\n", m.c_str());
    std::fflush(stdout);
    return missed_goals().empty() ? 0 : 1;
}

struct BenchDataDir {
    std::string path;
    explicit BenchDataDir(const char* name) {
        std::string tmpl = std::string("/tmp/") + name + "-XXXXXX";
        path = mkdtemp(tmpl.data());
        std::ofstream(path + "/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
    }
    ~BenchDataDir() { std::filesystem::remove_all(path); }
    BenchDataDir(const BenchDataDir&) = delete;
    BenchDataDir& operator=(const BenchDataDir&) = delete;
};

// In a forked child: the program with the variables added; never returns.
[[noreturn]] inline void exec_with_env(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// --- a program on a pseudo-terminal of 80 x 25 ---------------------------------------

struct PtyChild {
    pid_t pid = -1;
    int fd = -1;
    double started = 0;  // now_seconds() just before the fork
    std::string seen;    // for the benchmarks that keep what they read
};

inline PtyChild spawn_on_pty(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    PtyChild c;
    struct winsize size {
        25, 80, 0, 0
    };
    c.started = now_seconds();
    c.pid = forkpty(&c.fd, nullptr, nullptr, &size);
    if (c.pid == 0) exec_with_env(argv, env);
    return c;
}

inline void send_keys(const PtyChild& c, const std::string& bytes) {
    [[maybe_unused]] ssize_t n = write(c.fd, bytes.data(), bytes.size());
}

// Ends the program: SIGTERM, what it still writes read and dropped until the
// terminal is quiet for 50 ms, SIGKILL when it is still there.
inline void end_on_pty(PtyChild& c) {
    kill(c.pid, SIGTERM);
    for (;;) {
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        char buf[65536];
        if (poll(&p, 1, 50) <= 0 || read(c.fd, buf, sizeof buf) <= 0) break;
    }
    int status;
    if (waitpid(c.pid, &status, WNOHANG) != c.pid) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, &status, 0);
    }
    close(c.fd);
}

// write() and its kin the process has made so far, all threads together.
inline long write_calls(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("syscw:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
