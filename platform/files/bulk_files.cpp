// Read-only opening and mapping of record files, and the replacement of a
// whole file by a new one: temporary file in the same directory, space
// reserved first, fsync, rename, directory sync, all relative to the target's
// directory held open after one walk of the path. Every whole-file writer of
// the program comes through replace_begin_host, so the fault hooks here
// reach them all.
#include "platform/files/bulk_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "platform/files/dos_internal.h"
#include "platform/files/end_signals.h"

namespace {

constexpr int kSteps = 5;

struct FaultHook {
    int step = 0;  // operation that fails (counted over all kinds), 0 none
    int err = 0;
    int count = 0;  // operations done since the hook was set
    bool by_kind = false;
    ReplaceStep kind = ReplaceStep::write;
    int kind_counts[kSteps] = {};  // operations of each kind since the hook was set
    int signal = 0;                // raised before the operation instead of failing it
};
FaultHook fault;

// True, with errno set, when the injected fault hits this operation.
bool faulted(ReplaceStep kind) {
    int& of_kind = fault.kind_counts[int(kind)];
    ++of_kind;
    ++fault.count;
    if (fault.signal && kind == fault.kind && of_kind == fault.step) raise(fault.signal);
    if (fault.err == 0 || fault.step <= 0) return false;
    bool hit = fault.by_kind ? (kind == fault.kind && of_kind == fault.step) : fault.count == fault.step;
    if (hit) errno = fault.err;
    return hit;
}

int from_errno() { return dos_error_from_errno(errno); }

// The user may write this existing file: write permission, and at least one
// write bit, since root passes every access test.
bool writable_at(int dir_fd, const std::string& name, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return false;
    return faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

bool skip_sync = false;  // the fuzz targets' runs write thousands of files a second

// The directory held as dir_fd (O_PATH, which cannot be synced itself).
void sync_directory(int dir_fd) {
    if (skip_sync) return;
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot; the rename has happened all the same
    close(fd);
}

bool is_temp_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The temporaries being written now, for a signal handler to remove: a slot
// is filled and emptied only while the ending signals are held back, so the
// handler never sees half a name, nor one already renamed into place. Each
// is a name in a directory held open, so the handler removes it there.
constexpr int kLiveSlots = 4;
char live_names[kLiveSlots][NAME_MAX + 1];
int live_dirs[kLiveSlots];
volatile sig_atomic_t live_used[kLiveSlots];

void live_add(int dir_fd, const std::string& name) {
    if (name.size() > NAME_MAX) return;
    for (int i = 0; i < kLiveSlots; ++i) {
        if (live_used[i]) continue;
        std::memcpy(live_names[i], name.c_str(), name.size() + 1);
        live_dirs[i] = dir_fd;
        live_used[i] = 1;
        return;
    }
}

void live_remove(int dir_fd, const std::string& name) {
    for (int i = 0; i < kLiveSlots; ++i)
        if (live_used[i] && live_dirs[i] == dir_fd && name == live_names[i]) live_used[i] = 0;
}

// ".gedan-" and six letters or digits: the names before they carried the
// writer's process id.
bool is_old_temp_name(const std::string& name) {
    static const std::string prefix = ".gedan-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!is_temp_char(name[i])) return false;
    return true;
}

// ".gedan-PID-XXXXXX"; gives the writer's process id.
bool temp_name_pid(const std::string& name, long& pid) {
    static const std::string prefix = ".gedan-";
    if (name.size() < prefix.size() + 1 + 1 + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    size_t dash = name.size() - 7;
    if (name[dash] != '-') return false;
    for (size_t i = dash + 1; i < name.size(); ++i)
        if (!is_temp_char(name[i])) return false;
    std::string digits = name.substr(prefix.size(), dash - prefix.size());
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    pid = std::atol(digits.c_str());
    return pid > 0;
}

// Seconds since the epoch at which the process started, -1 unknown; its
// state letter ('Z' for one that ended and was not yet waited for).
long long process_start(long pid, char& state) {
    state = '?';
    std::string stat_text;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buf[1024];
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        stat_text.assign(buf, n);
        std::fclose(f);
    }
    size_t paren = stat_text.rfind(')');  // the name may hold blanks and parentheses
    if (paren == std::string::npos || paren + 2 >= stat_text.size()) return -1;
    state = stat_text[paren + 2];
    // Field 22, the start in clock ticks since boot; fields counted from the state (3).
    const char* p = stat_text.c_str() + paren + 2;
    for (int field = 3; field < 22 && *p; ++field) {
        p = std::strchr(p, ' ');
        if (!p) return -1;
        ++p;
    }
    long long ticks = std::atoll(p);
    long long boot = -1;
    if (FILE* f = std::fopen("/proc/stat", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "btime ", 6) == 0) boot = std::atoll(line + 6);
        std::fclose(f);
    }
    long hz = sysconf(_SC_CLK_TCK);
    return boot < 0 || hz <= 0 ? -1 : boot + ticks / hz;
}

// The writer of a temporary is gone: no process has its id, or the one that
// has it ended and waits to be reaped, or started after the file was last
// written (the id was given again). A process of another user (EPERM) is
// running; this process's own temporaries are in use.
bool writer_gone(long pid, const struct stat& file) {
    if (pid == long(getpid())) return false;
    if (pid > long(INT_MAX)) return true;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
    char state = '?';
    long long started = process_start(pid, state);
    if (state == 'Z' || state == 'X') return true;
    return started >= 0 && started > (long long)file.st_mtime + 2;  // clock ticks against seconds
}

// Sweeps the directory open as dir_fd (a plain or an O_PATH descriptor, kept open).
int sweep_dir_at(int dir_fd, bool old_names_too) {
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) close(fd);
        return 0;
    }
    int removed = 0;
    while (dirent* e = readdir(d)) {
        long pid = 0;
        bool ours = temp_name_pid(e->d_name, pid);
        bool old = !ours && old_names_too && is_old_temp_name(e->d_name);
        if (!ours && !old) continue;
        struct stat st {};
        if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (ours && (st.st_uid != geteuid() || !writer_gone(pid, st))) continue;
        if (unlinkat(dir_fd, e->d_name, 0) == 0) ++removed;
    }
    closedir(d);
    return removed;
}

int sweep_dir(const std::string& dir, bool old_names_too) {
    int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int removed = sweep_dir_at(fd, old_names_too);
    close(fd);
    return removed;
}

// --- where a write lands ------------------------------------------------------------

// A file or directory by identity, not by name.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

FileId id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The data directory and the drives: links in them are the user's own and
// are followed.
std::vector<FileId> trusted_dirs() {
    std::vector<std::string> dirs = dos_drive_dirs();
    dirs.push_back(dos_home_dir());
    std::vector<FileId> ids;
    for (const std::string& d : dirs) {
        struct stat st {};
        if (stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ids.push_back(id_of(st));
    }
    return ids;
}

// A directory on the way to the target, held open (O_PATH): what is
// found in it is looked up through the descriptor, so renaming or swapping
// a name above it cannot move the walk elsewhere.
struct WalkStep {
    int fd = -1;
    FileId id;
    size_t path_length = 0;  // of the shown path up to here
};

struct Walk {
    std::vector<WalkStep> steps;  // from the root down, each in the one before
    std::string path;             // the directories walked, for messages ("" for the root)
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        for (WalkStep& s : steps) close(s.fd);
    }
};

// Pushes the directory open as fd; 0 or the error number (fd closed then).
int walk_into(Walk& w, int fd, size_t path_length) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int e = from_errno();
        close(fd);
        return e;
    }
    w.steps.push_back({fd, id_of(st), path_length});
    return 0;
}

int walk_from_root(Walk& w) {
    for (WalkStep& s : w.steps) close(s.fd);
    w.steps.clear();
    w.path.clear();
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? from_errno() : walk_into(w, fd, 0);
}

// The walk is in the data directory or a drive, or below one.
bool walk_trusted(const Walk& w) {
    const std::vector<FileId> trusted = trusted_dirs();
    for (const WalkStep& s : w.steps)
        if (std::find(trusted.begin(), trusted.end(), s.id) != trusted.end()) return true;
    return false;
}

// The kernel's rule for following a link in a sticky directory that anyone
// may write (fs.protected_symlinks), applied whether or not it is switched
// on: the link must be the user's or the directory owner's.
bool may_follow(const Walk& w, const struct stat& link) {
    struct stat d {};
    if (fstat(w.steps.back().fd, &d) != 0) return false;
    if (!(d.st_mode & S_ISVTX) || !(d.st_mode & S_IWOTH)) return true;
    if (link.st_uid == geteuid() || link.st_uid == d.st_uid) return true;
    return walk_trusted(w);
}

// Puts the components of path before the ones still to walk.
void split_components(const std::string& path, std::deque<std::string>& rest) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

// Follows the link open as fd: its components go first, from the root for
// an absolute one.
int follow_link(Walk& w, int fd, const struct stat& st, std::deque<std::string>& rest) {
    if (!may_follow(w, st)) return dos_error::access_denied;
    std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlinkat(fd, "", target.data(), target.size() - 1);
    if (n < 0) return from_errno();
    std::string to(target.data(), size_t(n));
    split_components(to, rest);
    return !to.empty() && to[0] == '/' ? walk_from_root(w) : 0;
}

// Walks host_path to the directory a write to it lands in, every link on
// the way followed (the last one too: a link stays and what it names is
// replaced), each component opened through the directory above it without
// following anything by name. Gives that directory held open and the name
// in it. A link that the kernel's rule would not follow gives 75.
int open_write_target(const std::string& host_path, FileReplacement& r) {
    std::string start = host_path;
    if (start.empty()) return dos_error::bad_file_name;
    if (start[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return from_errno();
        start = std::string(cwd) + "/" + start;
    }
    std::deque<std::string> rest;
    split_components(start, rest);
    Walk w;
    if (int e = walk_from_root(w)) return e;
    int links = 0;
    while (!rest.empty()) {
        std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (w.steps.size() > 1) {
                close(w.steps.back().fd);
                w.path.resize(w.steps.back().path_length);
                w.steps.pop_back();
            }
            continue;
        }
        int fd = openat(w.steps.back().fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT && rest.empty()) {  // a new file
                r.name = part;
                break;
            }
            return errno == ENOENT || errno == ENOTDIR ? dos_error::path_not_found : from_errno();
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            int e = from_errno();
            close(fd);
            return e;
        }
        if (S_ISLNK(st.st_mode)) {
            int e = ++links > 40 ? dos_error::path_not_found : follow_link(w, fd, st, rest);
            close(fd);
            if (e) return e;
            continue;
        }
        if (rest.empty()) {  // the target itself
            close(fd);
            r.name = part;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            return dos_error::path_not_found;
        }
        size_t length = w.path.size();
        w.path += "/" + part;
        if (int e = walk_into(w, fd, length)) return e;
    }
    if (r.name.empty()) return dos_error::access_denied;  // the root, or a path ending in ".."
    r.dir_fd = w.steps.back().fd;
    w.steps.pop_back();
    r.dir = w.path.empty() ? "/" : w.path;
    r.target_path = w.path + "/" + r.name;
    return 0;
}

std::string ascii_upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool is_protected_name(const ProtectedFiles& files, const std::string& host_name, std::string& which) {
    const std::string upper = ascii_upper(host_name);
    for (const std::string& n : files.names)
        if (ascii_upper(n) == upper) {
            which = n;
            return true;
        }
    return false;
}

// The target is one of the protected files: by its name in one of their
// directories, or by being the same file as one of them under another name.
bool hits_protected(const FileReplacement& r, const struct stat* existing, const ProtectedFiles& files,
                    std::string& which) {
    struct stat here {};
    if (fstat(r.dir_fd, &here) != 0) return false;
    std::string name;
    for (const std::string& dir : files.dirs) {
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0) continue;
        bool hit = id_of(st) == id_of(here) && is_protected_name(files, r.name, name);
        DIR* d = existing && !hit ? opendir(dir.c_str()) : nullptr;
        while (dirent* e = d ? readdir(d) : nullptr) {
            struct stat f {};
            hit = is_protected_name(files, e->d_name, name) && fstatat(dirfd(d), e->d_name, &f, 0) == 0 &&
                  id_of(f) == id_of(*existing);
            if (hit) break;
        }
        if (d) closedir(d);
        if (hit) {
            which = name;
            return true;
        }
    }
    return false;
}

// A new file of this process's name pattern, made in the target's directory.
int create_temp(FileReplacement& r) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random))
            for (unsigned char& c : random) c = (unsigned char)(std::rand());
        std::string name = ".gedan-" + std::to_string(getpid()) + "-";
        for (unsigned char c : random) name += kChars[c % (sizeof kChars - 1)];
        EndSignalsHeld held;
        r.fd = openat(r.dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (r.fd >= 0) {
            r.temp_name = name;
            r.temp_path = r.dir + (r.dir == "/" ? "" : "/") + name;
            live_add(r.dir_fd, name);
            return 0;
        }
        if (errno != EEXIST) return from_errno();
    }
    return dos_error::access_denied;
}

// The new file in the target's directory, after the checks on the old one:
// owner, group and mode taken over, the space reserved.
int begin_in_dir(int64_t size, const ProtectedFiles* protect, FileReplacement& r) {
    r.mode = int(dos_internal::new_file_mode());
    struct stat st {};
    if (fstatat(r.dir_fd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) return dos_error::access_denied;  // a link now is one put there since the walk
        if (!writable_at(r.dir_fd, r.name, st)) return dos_error::access_denied;
        r.mode = int(st.st_mode & 07777);
        r.replaces = true;
    } else if (errno != ENOENT) {
        return from_errno();
    }
    if (protect && hits_protected(r, r.replaces ? &st : nullptr, *protect, r.protected_name))
        return dos_error::access_denied;
    if (faulted(ReplaceStep::create)) return from_errno();
    if (int err = create_temp(r)) return err;
    // The owner's file stays the owner's, as far as this process may give it
    // away (root may; a user may keep the group); then the mode, which a
    // change of owner can clear.
    if (r.replaces && (st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(r.fd, st.st_uid, st.st_gid) != 0)
        [[maybe_unused]]
        int ignored = fchown(r.fd, uid_t(-1), st.st_gid);
    fchmod(r.fd, mode_t(r.mode));
    int e = faulted(ReplaceStep::reserve) ? errno : (size > 0 ? posix_fallocate(r.fd, 0, off_t(size)) : 0);
    // File systems without reservation still report a full disk when written.
    if (e == EOPNOTSUPP || e == EINVAL) e = 0;
    return e ? dos_error_from_errno(e) : 0;
}

}  // namespace

void replace_skip_sync(bool skip) { skip_sync = skip; }

void replace_remove_live_temps() {
    for (int i = 0; i < kLiveSlots; ++i)
        if (live_used[i]) unlinkat(live_dirs[i], live_names[i], 0);
}

// Root passes every access test, so a file that nobody may write counts as
// read-only for root as well.
bool dos_internal::writable(const std::string& host, const struct stat& st) { return writable_at(AT_FDCWD, host, st); }

int record_open_read_only(const std::string& dos_path, RecordFile& f) {
    record_close(f);
    std::string host;
    if (int err = dos_resolve(dos_path, host)) return err;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return from_errno();
    if (!S_ISREG(st.st_mode)) return dos_error::access_denied;
    f.fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) return from_errno();
    posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

int map_record_file(RecordFile& f, size_t length, FileMapping& m) {
    m = FileMapping{};
    if (length == 0) return 0;
    if (f.fd < 0) return dos_error::access_denied;
    void* p = mmap(nullptr, length, PROT_READ, MAP_SHARED, f.fd, 0);
    if (p == MAP_FAILED) return from_errno();
    madvise(p, length, MADV_WILLNEED);
    m.data = static_cast<const char*>(p);
    m.length = length;
    return 0;
}

void unmap_record_file(FileMapping& m) {
    if (m.data) munmap(const_cast<char*>(m.data), m.length);
    m = FileMapping{};
}

int replace_begin(const std::string& dos_path, int64_t size, FileReplacement& r) {
    replace_abandon(r);
    r = FileReplacement{};
    std::string host;
    if (int err = dos_resolve(dos_path, host)) return err;
    return replace_begin_host(host, size, r);
}

int replace_begin_host(const std::string& host_path, int64_t size, FileReplacement& r, const ReplaceOptions& options) {
    replace_abandon(r);
    r = FileReplacement{};
    if (int err = open_write_target(host_path, r)) return err;
    if (options.sweep) sweep_dir_at(r.dir_fd, false);
    if (int err = begin_in_dir(size, options.protect, r)) {
        replace_abandon(r);
        return err;
    }
    return 0;
}

namespace {

// The writeback of the last few megabytes started, those before them
// awaited and dropped from the cache. A failure here only costs the
// speed: the final fsync reports a write that did not reach the disk.
void push_behind(FileReplacement& r) {
    constexpr int64_t kStep = int64_t(8) << 20;
    if (r.written - r.pushed < kStep) return;
    sync_file_range(r.fd, r.pushed, r.written - r.pushed, SYNC_FILE_RANGE_WRITE);
    if (r.pushed > r.dropped) {
        sync_file_range(r.fd, r.dropped, r.pushed - r.dropped,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        posix_fadvise(r.fd, r.dropped, r.pushed - r.dropped, POSIX_FADV_DONTNEED);
        r.dropped = r.pushed;
    }
    r.pushed = r.written;
}

}  // namespace

int replace_write(FileReplacement& r, const char* data, size_t length) {
    if (r.fd < 0) return dos_error::access_denied;
    if (faulted(ReplaceStep::write)) return from_errno();
    if (dos_internal::injected_fault()) {  // fail half way, as a full disk would
        int e = errno;
        [[maybe_unused]] ssize_t n = write(r.fd, data, length / 2);
        return dos_error_from_errno(e);
    }
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(r.fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? from_errno() : dos_error::disk_full;
        done += size_t(n);
    }
    r.written += int64_t(length);
    if (r.to_disk) push_behind(r);
    return 0;
}

void replace_stream_to_disk(FileReplacement& r) { r.to_disk = true; }

int replace_copy_old(FileReplacement& r, int64_t offset) {
    if (r.dir_fd < 0) return dos_error::access_denied;
    int in = openat(r.dir_fd, r.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return from_errno();
    posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Page-aligned: the kernel copies into a buffer that starts inside a page more slowly.
    constexpr size_t kBlock = 1 << 16, kPage = 4096;
    char* block = static_cast<char*>(::operator new(kBlock, std::align_val_t(kPage)));
    int err = 0;
    for (off_t at = off_t(offset);;) {
        ssize_t n = pread(in, block, kBlock, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = from_errno();
        if (n <= 0) break;
        if ((err = replace_write(r, block, size_t(n)))) break;
        at += n;
    }
    ::operator delete(block, std::align_val_t(kPage));
    close(in);
    return err;
}

int replace_commit(FileReplacement& r) {
    if (r.fd < 0) {
        replace_abandon(r);
        return dos_error::access_denied;
    }
    int err = 0;
    if (faulted(ReplaceStep::sync) || (!skip_sync && fsync(r.fd) != 0)) err = from_errno();
    if (close(r.fd) != 0 && !err) err = from_errno();
    r.fd = -1;
    {
        EndSignalsHeld held;
        if (!err &&
            (faulted(ReplaceStep::rename) || renameat(r.dir_fd, r.temp_name.c_str(), r.dir_fd, r.name.c_str()) != 0))
            err = from_errno();
        if (err) unlinkat(r.dir_fd, r.temp_name.c_str(), 0);
        live_remove(r.dir_fd, r.temp_name);
        r.temp_name.clear();
        r.temp_path.clear();
    }
    if (!err) sync_directory(r.dir_fd);
    close(r.dir_fd);
    r.dir_fd = -1;
    return err;
}

void replace_abandon(FileReplacement& r) {
    if (r.fd >= 0) close(r.fd);
    r.fd = -1;
    if (!r.temp_name.empty()) {
        EndSignalsHeld held;
        unlinkat(r.dir_fd, r.temp_name.c_str(), 0);
        live_remove(r.dir_fd, r.temp_name);
        r.temp_name.clear();
        r.temp_path.clear();
    }
    if (r.dir_fd >= 0) close(r.dir_fd);
    r.dir_fd = -1;
}

std::FILE* open_host_stream(const std::string& host_path, int& error) {
    error = 0;
    struct stat st {};
    if (stat(host_path.c_str(), &st) != 0) return nullptr;
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISSOCK(st.st_mode)) return nullptr;
    int fd = open(host_path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    std::FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        error = from_errno();
        if (fd >= 0) close(fd);
    }
    return f;
}

bool is_replacement_temp_name(const std::string& name) {
    long pid = 0;
    return is_old_temp_name(name) || temp_name_pid(name, pid);
}

int sweep_replacement_temps() { return sweep_dir(dos_home_dir(), true); }

int sweep_replacement_temps_in(const std::string& host_dir) { return sweep_dir(host_dir, false); }

int sweep_drive_temps() {
    int removed = 0;
    for (const std::string& dir : dos_drive_dirs()) removed += sweep_dir(dir, false);
    return removed;
}

void replace_inject_fault(int step, int err) {
    fault = FaultHook{};
    fault.step = err ? step : 0;
    fault.err = err;
}

void replace_inject_fault_at(ReplaceStep kind, int nth, int err) {
    fault = FaultHook{};
    fault.step = err ? nth : 0;
    fault.err = err;
    fault.by_kind = true;
    fault.kind = kind;
}

void replace_inject_signal_at(ReplaceStep kind, int nth, int sig) {
    fault = FaultHook{};
    fault.step = nth;
    fault.kind = kind;
    fault.signal = sig;
}

int replace_step_count(ReplaceStep kind) { return fault.kind_counts[int(kind)]; }
