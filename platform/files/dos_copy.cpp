// Listings and copies over the host directories behind the DOS drives. A
// copy never writes into its target: it streams into the whole-file
// replacement of bulk_files.h (a new file beside the target with its space
// reserved, synced and renamed over it), so a full disk or a pulled stick
// leaves the old target whole.
#include "platform/files/dos_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/bulk_files.h"
#include "platform/files/data_dir.h"
#include "platform/files/dos.h"
#include "platform/files/dos_internal.h"
#include "platform/text/cp437.h"

using namespace dos_internal;

namespace {

// The directory part and the last component of a DOS path ("A:\AT.N??"
// gives "A:\" and "AT.N??"; "A:NAME" gives "A:" and "NAME").
void split_last(const std::string& path, std::string& dir, std::string& last) {
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : sep + 1;
    dir = path.substr(0, start);
    last = path.substr(start);
    if (dir.empty()) dir = current_drive();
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
        if (host_name == "." || host_name == ".." || is_replacement_temp_name(host_name) ||
            host_name == data_dir_lock_name())
            continue;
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

// Appends one source file to the new file; its status gives the date.
int append_source(const std::string& host, FileReplacement& r, struct stat& st) {
    int in = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return dos_error_from_errno(errno);
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {  // no directories, pipes or devices
        close(in);
        return dos_error::access_denied;
    }
    char buf[65536];
    int err = 0;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = dos_error_from_errno(errno);
        if (n <= 0) break;
        if ((err = replace_write(r, buf, size_t(n)))) break;
    }
    close(in);
    return err;
}

// Host paths of the sources and the bytes they hold together.
int resolve_sources(const std::vector<std::string>& sources, std::vector<std::string>& hosts, int64_t& total) {
    total = 0;
    for (const std::string& s : sources) {
        std::string host;
        if (int err = dos_resolve(s, host)) return err;
        struct stat st {};
        if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
        total += int64_t(st.st_size);
        hosts.push_back(host);
    }
    return 0;
}

// Copies of a set waiting for their renames (dos_copy_set_begin).
struct CopySet {
    bool open = false;                     // copies wait instead of replacing their targets
    std::vector<FileReplacement> pending;  // written and complete, not yet renamed
    std::vector<std::string> swept;        // directories already swept in this set
};
CopySet copy_set;

// Temporaries of unfinished writes go once per set: a later copy must not
// take the set's own waiting files for them.
bool sweep_target_dir(const std::string& host) {
    if (!copy_set.open) return true;
    const std::string dir = host.substr(0, host.find_last_of('/') + 1);
    if (std::find(copy_set.swept.begin(), copy_set.swept.end(), dir) != copy_set.swept.end()) return false;
    copy_set.swept.push_back(dir);
    return true;
}

}  // namespace

int dos_list_dir(const std::string& dos_path, std::vector<DosDirEntry>& entries) {
    entries.clear();
    std::string dir, last, host;
    split_last(dos_path, dir, last);
    if (is_wild(last)) {
        int err = dos_resolve(dir, host);
        if (err) return err;
        if (!is_directory(host)) return dos_error::path_not_found;
        return list_host_dir(host, last, false, entries);
    }
    int err = dos_resolve(dos_path, host);
    if (err) return err;
    if (is_directory(host)) return list_host_dir(host, "", false, entries);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    entries.push_back(entry_of(last, st));
    return 0;
}

bool dos_is_dir(const std::string& dos_path) {
    std::string host;
    return dos_resolve(dos_path, host) == 0 && is_directory(host);
}

int dos_match_files(const std::string& pattern, std::vector<std::string>& names) {
    names.clear();
    std::string dir, last, host;
    split_last(pattern, dir, last);
    int err = dos_resolve(dir, host);
    if (err) return err;
    if (!is_directory(host)) return dos_error::path_not_found;
    std::vector<DosDirEntry> entries;
    err = list_host_dir(host, last, true, entries);
    for (const DosDirEntry& e : entries) names.push_back(e.name);
    return err;
}

bool dos_same_file(const std::string& a, const std::string& b) {
    std::string ha, hb;
    struct stat sa {
    }, sb{};
    return dos_resolve(a, ha) == 0 && dos_resolve(b, hb) == 0 && stat(ha.c_str(), &sa) == 0 &&
           stat(hb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int dos_copy_files(const std::vector<std::string>& sources, const std::string& target) {
    if (sources.empty()) return dos_error::file_not_found;
    std::string host;
    std::vector<std::string> hosts;
    int64_t total = 0;
    int err = dos_resolve(target, host);
    if (!err) err = resolve_sources(sources, hosts, total);
    if (err) return err;
    FileReplacement r;
    ReplaceOptions options;
    options.sweep = sweep_target_dir(host);
    err = replace_begin_host(host, total, r, options);
    struct stat src {};
    for (size_t i = 0; i < hosts.size() && !err; ++i) err = append_source(hosts[i], r, src);
    if (!err && hosts.size() == 1) {
        struct timespec times[2] = {src.st_atim, src.st_mtim};
        futimens(r.fd, times);
    }
    // A waiting copy is on the disk before any of the set is renamed.
    if (!err && copy_set.open && fsync(r.fd) != 0) err = dos_error_from_errno(errno);
    if (!err && copy_set.open) {
        copy_set.pending.push_back(r);
        return 0;
    }
    if (!err) return replace_commit(r);
    replace_abandon(r);
    return err;
}

void dos_copy_set_begin() {
    dos_copy_set_abandon();
    copy_set.open = true;
}

int dos_copy_set_commit() {
    int err = 0;
    for (FileReplacement& r : copy_set.pending) {
        if (err) replace_abandon(r);
        else err = replace_commit(r);
    }
    copy_set = CopySet{};
    return err;
}

void dos_copy_set_abandon() {
    for (FileReplacement& r : copy_set.pending) replace_abandon(r);
    copy_set = CopySet{};
}
