// Listings and copies over the host directories behind the DOS drives. A
// copy never writes into its target: it fills a temporary file in the
// target's directory (named like every other unfinished write of the
// program, ".gedan-" and six characters), syncs it and renames it over the
// target, so a full disk or a pulled stick leaves the old target whole.
#include "platform/dos_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/dos.h"

namespace {

constexpr const char* kTempPrefix = ".gedan-";

// The directory part and the last component of a DOS path ("A:\AT.N??"
// gives "A:\" and "AT.N??"; "A:NAME" gives "A:" and "NAME").
void split_last(const std::string& path, std::string& dir, std::string& last) {
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : sep + 1;
    dir = path.substr(0, start);
    last = path.substr(start);
    if (dir.empty()) dir = current_drive();
}

bool is_wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool host_is_dir(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// CP437 name of a host entry; false for names that have no CP437 form.
bool dos_name_of(const std::string& host_name, std::string& name) {
    name = cp437::from_utf8(host_name);
    return cp437::to_utf8(name) == host_name;
}

DosDirEntry entry_of(const std::string& name, const struct stat& st) {
    DosDirEntry e;
    e.name = name;
    e.is_dir = S_ISDIR(st.st_mode);
    e.size = e.is_dir ? 0 : int64_t(st.st_size);
    struct tm t {};
    time_t when = st.st_mtime;
    localtime_r(&when, &t);
    e.year = t.tm_year + 1900;
    e.month = t.tm_mon + 1;
    e.day = t.tm_mday;
    e.hour = t.tm_hour;
    e.minute = t.tm_min;
    return e;
}

// Entries of a host directory whose names match (an empty pattern: all).
int list_host_dir(const std::string& host_dir, const std::string& pattern, bool files_only,
                  std::vector<DosDirEntry>& entries) {
    DIR* d = opendir(host_dir.c_str());
    if (!d) return dos_error_from_errno(errno);
    while (dirent* e = readdir(d)) {
        std::string host_name = e->d_name, name;
        if (host_name == "." || host_name == ".." || dos_is_temporary_name(host_name)) continue;
        if (!dos_name_of(host_name, name)) continue;
        if (!pattern.empty() && !dos_wildcard_match(pattern, name)) continue;
        struct stat st {};
        if (stat((host_dir + "/" + host_name).c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !(S_ISDIR(st.st_mode) && !files_only)) continue;
        entries.push_back(entry_of(name, st));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
    return 0;
}

// Removes what unfinished writes left in a host directory.
void remove_stale_temporaries(const std::string& host_dir) {
    DIR* d = opendir(host_dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        struct stat st {};
        if (dos_is_temporary_name(name) && lstat((host_dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            stale.push_back(name);
    }
    closedir(d);
    for (const std::string& name : stale) unlink((host_dir + "/" + name).c_str());
}

std::string parent_of(const std::string& host) {
    size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
}

mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int write_all(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return dos_error_from_errno(n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    return 0;
}

// Appends one source file to the open temporary; its status for the date.
int append_source(const std::string& dos_source, int out, struct stat& st) {
    std::string host;
    int err = dos_resolve(dos_source, host);
    if (err) return err;
    int in = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return dos_error_from_errno(errno);
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {  // no directories, pipes or devices
        close(in);
        return 75;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = dos_error_from_errno(errno);
        if (n <= 0) break;
        err = write_all(out, buf, size_t(n));
        if (err) break;
    }
    close(in);
    return err;
}

void sync_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot; the rename itself has happened
    close(fd);
}

// The file a target path finally names: a link is kept and what it names replaced.
std::string final_target(const std::string& host) {
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
    char* real = realpath(host.c_str(), nullptr);
    std::string target = real ? std::string(real) : host;
    free(real);
    return target;
}

}  // namespace

bool dos_is_temporary_name(const std::string& name) {
    return name.size() == 13 && name.compare(0, 7, kTempPrefix) == 0;
}

int dos_list_dir(const std::string& dos_path, std::vector<DosDirEntry>& entries) {
    entries.clear();
    std::string dir, last, host;
    split_last(dos_path, dir, last);
    if (is_wild(last)) {
        int err = dos_resolve(dir, host);
        if (err) return err;
        if (!host_is_dir(host)) return 76;
        return list_host_dir(host, last, false, entries);
    }
    int err = dos_resolve(dos_path, host);
    if (err) return err;
    if (host_is_dir(host)) return list_host_dir(host, "", false, entries);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    entries.push_back(entry_of(last, st));
    return 0;
}

bool dos_is_dir(const std::string& dos_path) {
    std::string host;
    return dos_resolve(dos_path, host) == 0 && host_is_dir(host);
}

int dos_match_files(const std::string& pattern, std::vector<std::string>& names) {
    names.clear();
    std::string dir, last, host;
    split_last(pattern, dir, last);
    int err = dos_resolve(dir, host);
    if (err) return err;
    if (!host_is_dir(host)) return 76;
    std::vector<DosDirEntry> entries;
    err = list_host_dir(host, last, true, entries);
    for (const DosDirEntry& e : entries) names.push_back(e.name);
    return err;
}

bool dos_same_file(const std::string& a, const std::string& b) {
    std::string ha, hb;
    struct stat sa {}, sb {};
    return dos_resolve(a, ha) == 0 && dos_resolve(b, hb) == 0 && stat(ha.c_str(), &sa) == 0 &&
           stat(hb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int dos_copy_files(const std::vector<std::string>& sources, const std::string& target) {
    if (sources.empty()) return 53;
    std::string host;
    int err = dos_resolve(target, host);
    if (err) return err;
    host = final_target(host);
    struct stat old {};
    bool existed = stat(host.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return 75;
    std::string dir = parent_of(host);
    if (!host_is_dir(dir)) return 76;
    remove_stale_temporaries(dir);
    std::string tmp = dir + "/" + kTempPrefix + "XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    fchmod(fd, existed ? (old.st_mode & 07777) : new_file_mode());
    struct stat src {};
    for (size_t i = 0; i < sources.size() && !err; ++i) err = append_source(sources[i], fd, src);
    if (!err && sources.size() == 1) {
        struct timespec times[2] = {src.st_atim, src.st_mtim};
        futimens(fd, times);
    }
    if (!err && fsync(fd) != 0) err = dos_error_from_errno(errno);
    if (close(fd) != 0 && !err) err = dos_error_from_errno(errno);
    if (!err && rename(tmp.c_str(), host.c_str()) != 0) err = dos_error_from_errno(errno);
    if (err) {
        unlink(tmp.c_str());
        return err;
    }
    sync_dir(dir);
    return 0;
}
