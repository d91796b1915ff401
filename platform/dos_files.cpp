// Whole files in DOS terms: reading, the safe replacement of a file by a
// complete new one, deleting (also by wildcard), existence and size. A
// replacement never leaves a half-written file behind.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/dos_internal.h"

using namespace dos_internal;

namespace {

// Reads, replaces, deletes and measures whole files named by DOS paths. The public functions first
// turn the DOS or typed path into a host path, and a failure there is returned before any file is
// touched. The host-level helpers then do the work through POSIX calls and turn errno into DOS
// error codes, with 0 for success. A replacement goes through write_all into a temporary file,
// then fsync, close, rename and a directory sync, in that order.
int read_host(const std::string& host, std::string& bytes, size_t max_bytes = SIZE_MAX) {
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the regular-file test
    // below then refuses it.
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // no directories, pipes or devices
        close(fd);
        return dos_error::access_denied;
    }
    // The reservation is only a hint, capped at 1 GiB and at max_bytes: a 10 MB file read with
    // max_bytes 4096 reserves 4096 bytes.
    bytes.reserve(size_t(std::min<off_t>(st.st_size, off_t(std::min<size_t>(max_bytes, size_t(1) << 30)))));
    char buf[65536];
    int err = 0;
    while (bytes.size() < max_bytes) {
        // Asking for no more than is left keeps the result within max_bytes: with 100000, the
        // requests are at most 65536 and then 34464. A longer file is cut there and still gives 0.
        ssize_t n = read(fd, buf, std::min(sizeof buf, max_bytes - bytes.size()));
        if (n > 0) bytes.append(buf, size_t(n));
        else if (n == 0) break;
        else if (errno != EINTR) {
            err = dos_error_from_errno(errno);
            break;
        }
    }
    close(fd);
    // A read that fails midway hands back no partial contents.
    if (err) bytes.clear();
    return err;
}

int write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    if (injected_fault()) {  // fail half way, as a full disk would
        // Saved first, because the write below may change errno.
        int e = errno;
        ssize_t ignored = write(fd, bytes.data(), bytes.size() / 2);
        (void)ignored;
        return dos_error_from_errno(e);
    }
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that accepts nothing counts as a full disk; retrying it could loop forever.
        if (n <= 0) return dos_error_from_errno(n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    return 0;
}

void sync_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot; the rename itself has happened
    close(fd);
}

// The complete bytes go to a temporary file in the target's directory, which
// is synced and renamed over the target; on any failure the target is as it
// was and the temporary file is gone.
int replace_host(const std::string& host, const std::string& bytes) {
    std::string target = host;
    struct stat st {};
    if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {  // keep the link, replace what it names
        char* real = realpath(host.c_str(), nullptr);
        if (real) target = real;
        free(real);
    }
    // This refills st from the target itself, so the mode copied further down is the file's and
    // not the link's.
    bool existed = stat(target.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) return dos_error::access_denied;
    size_t slash = target.find_last_of('/');
    // "/c/data/x" gives "/c/data", "/x" gives "/" and a bare "x" gives ".". The temporary must
    // share the target's directory, as rename cannot cross file systems.
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    if (!is_directory(dir)) return dos_error::path_not_found;
    std::string tmp = dir + "/.gedan-XXXXXX";
    // mkstemp overwrites the six X's in place, so tmp holds the real name for the later rename and
    // unlink.
    int fd = mkstemp(tmp.data());
    if (fd < 0) return dos_error_from_errno(errno);
    fchmod(fd, existed ? (st.st_mode & 07777) : new_file_mode());
    int err = write_all(fd, bytes);
    // Synced before the rename, or a crash could leave the target's name on incomplete data.
    if (!err && fsync(fd) != 0) err = dos_error_from_errno(errno);
    // The close runs even after an error, and the first error is the one kept.
    if (close(fd) != 0 && !err) err = dos_error_from_errno(errno);
    if (!err && rename(tmp.c_str(), target.c_str()) != 0) err = dos_error_from_errno(errno);
    if (err) {
        unlink(tmp.c_str());
        return err;
    }
    sync_dir(dir);
    return 0;
}

int delete_host(const std::string& host) {
    struct stat st {};
    // lstat looks at the link itself, so a link to a directory can be deleted and what it names
    // stays.
    if (lstat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    if (S_ISDIR(st.st_mode)) return dos_error::access_denied;
    return unlink(host.c_str()) == 0 ? 0 : dos_error_from_errno(errno);
}

}  // namespace

int dos_read_file(const std::string& dos_path, std::string& bytes) {
    std::string host;
    bytes.clear();
    int err = dos_resolve(dos_path, host);
    return err ? err : read_host(host, bytes);
}

int dos_read_user_file(const std::string& typed, std::string& bytes, size_t max_bytes) {
    std::string host;
    bytes.clear();
    int err = dos_resolve_user_path(typed, host);
    return err ? err : read_host(host, bytes, max_bytes);
}

int dos_replace_file(const std::string& dos_path, const std::string& bytes) {
    std::string host;
    int err = dos_resolve(dos_path, host);
    return err ? err : replace_host(host, bytes);
}

int dos_replace_user_file(const std::string& typed, const std::string& bytes) {
    std::string host;
    int err = dos_resolve_user_path(typed, host);
    return err ? err : replace_host(host, bytes);
}

int dos_delete(const std::string& pattern) {
    DosPath p;
    int err = parse_dos_path(pattern, p);
    if (err) return err;
    // Only the last component decides whether this is a wildcard delete; the empty test must come
    // first, since back() needs an element.
    if (p.parts.empty() || !is_wild(p.parts.back())) {
        std::string host;
        err = dos_resolve(pattern, host);
        return err ? err : delete_host(host);
    }
    std::vector<std::string> found = dos_glob(pattern);
    if (found.empty()) return dos_error::file_not_found;
    for (const std::string& host : found) {
        int e = delete_host(host);
        // One failure does not stop the rest: if the second of three matches fails, the first and
        // third are still deleted and the second's error is returned.
        if (e && !err) err = e;
    }
    return err;
}

int dos_delete_user_file(const std::string& typed) {
    std::string host;
    int err = dos_resolve_user_path(typed, host);
    return err ? err : delete_host(host);
}

bool dos_exists(const std::string& dos_path) {
    std::string host;
    struct stat st {};
    // stat follows links, so a dangling link counts as missing, while a directory counts as
    // existing.
    return dos_resolve(dos_path, host) == 0 && !host.empty() && stat(host.c_str(), &st) == 0;
}

int dos_file_size(const std::string& dos_path, int64_t& size) {
    size = 0;
    std::string host;
    int err = dos_resolve(dos_path, host);
    if (err) return err;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    size = int64_t(st.st_size);
    return 0;
}

