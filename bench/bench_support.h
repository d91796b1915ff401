// What the process benchmarks share: a monotonic clock, the median of the
// runs, a data directory that has seen a start before (so no first-run
// question), and the child side of starting a program with extra variables.
#pragma once

#include <time.h>
#include <unistd.h>

#include <algorithm>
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

// The middle run, -1 without runs.
inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
