// A fresh data directory for one test: GEDAN_HOME, XDG_DATA_HOME and HOME
// point into a private temporary tree, removed again afterwards, and every
// variable the program reads is put back as it was. Sound is off unless a
// test asks for it. Every test fixture with files starts from this one.
#pragma once

#include <ftw.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/dos.h"
#include "platform/process/clock.h"

// Another program rewrites a file in place with bytes of the same length
// and sets its times back, as touch -r does: size, modification time and
// inode stay, only the change time moves. It first waits out the
// kernel's coarse clock, so that the change time can differ at all.
inline void rewrite_in_place(const std::string& host, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(stat(host.c_str(), &before), 0) << host;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << host;
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

class TempHome : public ::testing::Test {
protected:
    std::string root;  // the private tree
    std::string home;  // drive C:

    void SetUp() override {
        char tmpl[] = "/tmp/gedan-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        home = root + "/home";
        for (const char* name :
             {"GEDAN_HOME", "XDG_DATA_HOME", "HOME", "GEDAN_DRIVE_A", "GEDAN_DRIVE_B", "GEDAN_DRIVE_D", "GEDAN_DRIVE_X",
              "GEDAN_NOW", "GEDAN_SOUND", "GEDAN_PRINTER", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "VISUAL", "EDITOR"}) {
            const char* v = std::getenv(name);
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(name);
        }
        setenv("GEDAN_HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
        setenv("HOME", (root + "/user").c_str(), 1);
        setenv("GEDAN_SOUND", "off", 1);
        mkdir((root + "/user").c_str(), 0700);
        dos_init();
        clock_reload();
    }

    void TearDown() override {
        dos_inject_write_fault(0);
        nftw(root.c_str(), open_up, 16, FTW_PHYS);  // read-only test directories first
        nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        clock_reload();  // no dos_init here: it would create the real data directory
    }

    // Host file helpers, independent of the code under test.
    void put(const std::string& host, const std::string& bytes) { std::ofstream(host, std::ios::binary) << bytes; }
    std::string get(const std::string& host) {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& host) {
        struct stat st {};
        return lstat(host.c_str(), &st) == 0;
    }
    // Names in a host directory, sorted.
    std::vector<std::string> listing(const std::string& dir);

    // Runs fn as an ordinary user and gives its result: root ignores file
    // permissions, so as root fn runs in a child that hands the tree to
    // "nobody" and drops its rights first. -1 when that failed.
    template <typename Fn>
    int as_ordinary_user(Fn fn) {
        if (geteuid() != 0) return fn();
        pid_t child = fork();
        if (child < 0) return -1;
        if (child == 0) {
            const uid_t nobody = 65534;
            nftw(root.c_str(), give_to_nobody, 16, FTW_PHYS);
            if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(255);
            _exit(fn() & 0xFF);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
        return WEXITSTATUS(status);
    }

    // Runs fn in a child that has a private mount namespace with a tmpfs of
    // the size ("64k") on mount_point, so that nothing of it reaches the
    // host, and gives its result; kNoSmallFileSystem when the machine allows
    // no such namespace, -1 when the child did not end normally.
    static constexpr int kNoSmallFileSystem = 77;
    template <typename Fn>
    static int on_small_file_system(const std::string& mount_point, const char* size, Fn fn) {
        pid_t child = fork();
        if (child < 0) return -1;
        if (child == 0) _exit(mount_small_file_system(mount_point, size) ? fn() & 0xFF : kNoSmallFileSystem);
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // Runs fn in a child whose files cannot grow past limit bytes (the
    // kernel stops a write half way) and gives its result, -1 when the child
    // did not end normally.
    template <typename Fn>
    static int with_file_size_limit(rlim_t limit, Fn fn) {
        pid_t child = fork();
        if (child < 0) return -1;
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit l{limit, limit};
            setrlimit(RLIMIT_FSIZE, &l);
            _exit(fn() & 0xFF);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;

    static bool mount_small_file_system(const std::string& mount_point, const char* size) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0) return false;
        } else {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        return mount("none", mount_point.c_str(), "tmpfs", 0, ("size=" + std::string(size)).c_str()) == 0;
    }

    static int give_to_nobody(const char* path, const struct stat*, int, FTW*) {
        lchown(path, 65534, 65534);
        return 0;
    }
    static int open_up(const char* path, const struct stat* st, int, FTW*) {
        if (S_ISDIR(st->st_mode)) chmod(path, 0700);
        return 0;
    }
    static int remove_entry(const char* path, const struct stat*, int, FTW*) {
        ::remove(path);
        return 0;
    }
};

inline std::vector<std::string> TempHome::listing(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
