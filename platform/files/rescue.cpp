// Rescue files under the XDG state directory: created exclusively, written
// whole and synced, so that a rescue never replaces an earlier one.
#include "platform/files/rescue.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/dos.h"
#include "platform/files/dos_internal.h"
#include "platform/text/cp437.h"

namespace {

// The last component of a DOS or host name, without characters a file name cannot hold.
std::string base_name(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    std::string base = cp437::to_utf8(cut == std::string::npos ? name : name.substr(cut + 1));
    for (char& c : base)
        if (c == '/' || c == '\0') c = '_';
    return base.empty() ? "Text" : base;
}

std::string time_stamp() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

int write_new(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -errno;
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) unlink(path.c_str());
    return err;
}

}  // namespace

std::string rescue_dir() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base = state && *state == '/' ? std::string(state) : dos_internal::user_home() + "/.local/state";
    return base + "/gedan";
}

namespace {

// A new file of bytes in dir, named from stem; 0, or the errno of the
// directory's own failure.
int write_in(const std::string& dir, const std::string& stem, const std::string& bytes, std::string& host_path) {
    for (int n = 1; n < 1000; ++n) {
        std::string path = dir + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
        int e = write_new(path, bytes);
        if (e == -EEXIST) continue;
        if (e < 0) return -e;
        if (e > 0) return e;
        host_path = path;
        return 0;
    }
    return EEXIST;
}

// The system's directory for temporary files.
std::string temp_dir() {
    const char* t = std::getenv("TMPDIR");
    return t && *t == '/' ? std::string(t) : std::string("/tmp");
}

}  // namespace

// When the state directory takes nothing (full, read-only, a file in its
// way), the user's home and then the temporary directory are the last
// places, the file named so that it is found among others.
int rescue_write(const std::string& name, const std::string& bytes, std::string& host_path) {
    host_path.clear();
    const std::string stem = base_name(name) + "-" + time_stamp();
    std::string dir = rescue_dir();
    int first = dos_internal::make_dirs(dir, 0700) ? write_in(dir, stem, bytes, host_path) : (errno ? errno : ENOTDIR);
    if (first == 0) return 0;
    for (const std::string& last : {dos_internal::user_home(), temp_dir()}) {
        if (!last.empty() && write_in(last, "gedan-" + stem, bytes, host_path) == 0) return 0;
    }
    return dos_error_from_errno(first);
}

// --- after a crash ---------------------------------------------------------
//
// Everything the handler uses lies in this record, which has no destructor:
// a crash during exit() finds it as it was.

namespace {

constexpr int kCrashPlaces = 3;

struct CrashRescue {
    char dir[kCrashPlaces][PATH_MAX];  // where the files may go, "" unused
    char prefix[kCrashPlaces][8];      // before the stem there ("gedan-" in the last places)
    long utc_offset;                   // seconds east of UTC, as the local time was at the last prepare
    void (*rescue_all)();              // the registry's writer of all open work
    char path[PATH_MAX];               // the file crash_rescue_open made last
    char report[16384];                // for standard error, after the terminal is back
    size_t report_size;
};
CrashRescue crash;

void report_add(const char* text) {
    size_t n = std::strlen(text);
    if (n > sizeof crash.report - crash.report_size) n = sizeof crash.report - crash.report_size;
    std::memcpy(crash.report + crash.report_size, text, n);
    crash.report_size += n;
}

// Appends text to buf[used..] within size (one byte kept for the end).
void add(char* buf, size_t size, size_t& used, const char* text) {
    while (*text && used + 1 < size) buf[used++] = *text++;
    buf[used] = '\0';
}

void add_number(char* buf, size_t size, size_t& used, long value, int digits) {
    char d[24];
    int n = 0;
    do {
        d[n++] = char('0' + value % 10);
        value /= 10;
    } while ((value > 0 || n < digits) && n < 20);
    char text[24];
    for (int i = 0; i < n; ++i) text[i] = d[n - 1 - i];
    text[n] = '\0';
    add(buf, size, used, text);
}

// "-YYYYMMDD-HHMMSS" of the local time, from the clock and the offset noted
// beforehand (localtime is no call for a signal handler).
void add_time_stamp(char* buf, size_t size, size_t& used) {
    long long t = (long long)time(nullptr) + crash.utc_offset;
    long long days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    long secs = long(t - days * 86400);
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long day = long(doy - (153 * mp + 2) / 5 + 1);
    long month = long(mp < 10 ? mp + 3 : mp - 9);
    long year = long(yoe + era * 400 + (month <= 2 ? 1 : 0));
    add(buf, size, used, "-");
    add_number(buf, size, used, year, 4);
    add_number(buf, size, used, month, 2);
    add_number(buf, size, used, day, 2);
    add(buf, size, used, "-");
    add_number(buf, size, used, secs / 3600, 2);
    add_number(buf, size, used, secs / 60 % 60, 2);
    add_number(buf, size, used, secs % 60, 2);
}

// The rescue directory and those above it, 0700, with mkdir(2) alone.
void make_dir_chain(const char* dir) {
    char path[PATH_MAX];
    size_t used = 0;
    add(path, sizeof path, used, dir);
    for (size_t i = 1; i < used; ++i) {
        if (path[i] != '/') continue;
        path[i] = '\0';
        mkdir(path, 0700);
        path[i] = '/';
    }
    mkdir(path, 0700);
}

void set_place(int i, const std::string& dir, const char* prefix) {
    crash.dir[i][0] = '\0';
    crash.prefix[i][0] = '\0';
    if (dir.empty() || dir.size() >= sizeof crash.dir[i] - 64) return;
    std::memcpy(crash.dir[i], dir.c_str(), dir.size() + 1);
    std::memcpy(crash.prefix[i], prefix, std::strlen(prefix) + 1);
}

const char* crash_name(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "Signal";
    }
}

}  // namespace

CrashSignalsHeld::CrashSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCrashSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old);
}

CrashSignalsHeld::~CrashSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }

void crash_rescue_prepare() {
    set_place(0, rescue_dir(), "");
    set_place(1, dos_internal::user_home(), "gedan-");
    set_place(2, temp_dir(), "gedan-");
    time_t now = time(nullptr);
    struct tm local {};
    crash.utc_offset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

void crash_rescue_set(void (*rescue_all)()) { crash.rescue_all = rescue_all; }

void crash_rescue_run(int sig) {
    crash.report_size = 0;
    report_add("gedan: Absturz durch ");
    report_add(crash_name(sig));
    report_add("\n");
    if (crash.rescue_all) crash.rescue_all();
}

void crash_rescue_tell() { crash_write(2, crash.report, crash.report_size); }

int crash_rescue_open(const char* stem) {
    for (int place = 0; place < kCrashPlaces; ++place) {
        if (!crash.dir[place][0]) continue;
        if (place == 0) make_dir_chain(crash.dir[place]);
        char base[PATH_MAX];
        size_t base_used = 0;
        add(base, sizeof base, base_used, crash.dir[place]);
        add(base, sizeof base, base_used, "/");
        add(base, sizeof base, base_used, crash.prefix[place]);
        add(base, sizeof base, base_used, stem);
        add_time_stamp(base, sizeof base, base_used);
        for (int n = 1; n < 100; ++n) {
            size_t used = 0;
            add(crash.path, sizeof crash.path, used, base);
            if (n > 1) {
                add(crash.path, sizeof crash.path, used, "-");
                add_number(crash.path, sizeof crash.path, used, n, 1);
            }
            add(crash.path, sizeof crash.path, used, ".txt");
            int fd = open(crash.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) return fd;
            if (errno != EEXIST) break;
        }
    }
    crash.path[0] = '\0';
    return -1;
}

bool crash_write(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

namespace {

size_t text_length(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

}  // namespace

bool crash_write_line(int fd, const std::string& line) {
    size_t n = text_length(line);
    return (n > 0 ? crash_write(fd, line.data(), n) : crash_write(fd, " ", 1)) && crash_write(fd, "\r\n", 2);
}

bool crash_line_has_text(const std::string& line) { return text_length(line) > 0; }

bool crash_same_line(const std::string& a, const std::string& b) {
    size_t n = text_length(a);
    return n == text_length(b) && std::memcmp(a.data(), b.data(), n) == 0;
}

void crash_rescue_close(int fd, bool written, const char* document) {
    bool kept = fd >= 0 && written && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) kept = false;
    if (kept) {
        report_add("gedan: Der Text wurde nicht gespeichert; er steht in ");
        report_add(crash.path);
        report_add("\n");
        return;
    }
    if (fd >= 0) unlink(crash.path);
    report_add("gedan: Text verloren: ");
    report_add(document);
    report_add(" konnte weder gespeichert noch gerettet werden\n");
}
