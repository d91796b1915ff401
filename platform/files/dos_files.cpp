// Whole files in DOS terms: reading, the safe replacement of a file by a
// complete new one, deleting (also by wildcard), existence and size. A
// replacement never leaves a half-written file behind.
#include "platform/files/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/files/bulk_files.h"
#include "platform/files/dos_error.h"
#include "platform/files/dos_internal.h"

using namespace dos_internal;

namespace {

// streams: a pipe or a device (a file named on the command line may be
// /dev/stdin or a process substitution) is read to its end as well.
// too_large, when given, is set instead of reading a file longer than
// max_bytes: a regular file is refused by its size before a byte is read, a
// stream once it has given one byte more.
int read_host(const std::string& host, std::string& bytes, size_t max_bytes = SIZE_MAX, bool streams = false,
              bool* too_large = nullptr) {
    bytes.clear();
    if (too_large) *too_large = false;
    int fd = open(host.c_str(), O_RDONLY | (streams ? 0 : O_NONBLOCK) | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return dos_error_from_errno(errno);
    struct stat st {};
    const bool readable =
        fstat(fd, &st) == 0 &&
        (S_ISREG(st.st_mode) || (streams && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode))));
    if (!readable) {  // no directories; pipes and devices only when asked for
        close(fd);
        return dos_error::access_denied;
    }
    if (too_large && S_ISREG(st.st_mode) && uint64_t(st.st_size) > max_bytes) {
        close(fd);
        *too_large = true;
        return 0;
    }
    const size_t limit = too_large && max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
    bytes.reserve(size_t(std::min<off_t>(st.st_size, off_t(std::min<size_t>(max_bytes, size_t(1) << 30)))));
    char buf[65536];
    int err = 0;
    while (bytes.size() < limit) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, limit - bytes.size()));
        if (n > 0) bytes.append(buf, size_t(n));
        else if (n == 0) break;
        else if (errno != EINTR) {
            err = dos_error_from_errno(errno);
            break;
        }
    }
    close(fd);
    if (too_large && bytes.size() > max_bytes) *too_large = true;
    if (err || (too_large && *too_large)) bytes = std::string();
    return err;
}

// The complete bytes go to a temporary file in the target's directory, which
// is synced and renamed over the target; on any failure the target is as it
// was and the temporary file is gone.
int replace_host(const std::string& host, const std::string& bytes, const ProtectedFiles* protect = nullptr) {
    FileReplacement r;
    int err = replace_begin_host(host, int64_t(bytes.size()), r, {protect});
    if (!err) err = replace_write(r, bytes.data(), bytes.size());
    if (!err) return replace_commit(r);
    replace_abandon(r);
    return err;
}

// A file the user may not write is not deleted either.
int delete_host(const std::string& host) {
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    if (S_ISDIR(st.st_mode)) return dos_error::access_denied;
    if (S_ISREG(st.st_mode) && !writable(host, st)) return dos_error::access_denied;
    return unlink(host.c_str()) == 0 ? 0 : dos_error_from_errno(errno);
}

}  // namespace

int dos_read_file(const std::string& dos_path, std::string& bytes) {
    std::string host;
    bytes.clear();
    int err = dos_resolve(dos_path, host);
    return err ? err : read_host(host, bytes);
}

int dos_read_host_file(const std::string& host_path, std::string& bytes, size_t max_bytes) {
    return read_host(host_path, bytes, max_bytes, true);
}

int dos_read_host_file(const std::string& host_path, std::string& bytes, size_t max_bytes, bool& too_large) {
    return read_host(host_path, bytes, max_bytes, true, &too_large);
}

int dos_read_user_file(const std::string& typed, std::string& bytes, size_t max_bytes) {
    std::string host;
    bytes.clear();
    int err = dos_resolve_user_path(typed, host);
    return err ? err : read_host(host, bytes, max_bytes);
}

int dos_open_user_file(const std::string& typed, RecordFile& f) {
    record_close(f);
    std::string host;
    if (int err = dos_resolve_user_path(typed, host)) return err;
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // no directories, pipes or devices
        close(fd);
        return dos_error::access_denied;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    f.fd = fd;
    return 0;
}

int dos_open_host_input(const std::string& host_path, RecordFile& f, bool& stream) {
    record_close(f);
    stream = false;
    int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return dos_error_from_errno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode))) {
        close(fd);
        return dos_error::access_denied;
    }
    stream = !S_ISREG(st.st_mode);
    if (!stream) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    f.fd = fd;
    return 0;
}

int dos_read_next(RecordFile& f, char* buf, size_t len, size_t& got) {
    got = 0;
    if (f.fd < 0) return dos_error::access_denied;
    for (;;) {
        ssize_t n = read(f.fd, buf, len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_error_from_errno(errno);
        got = size_t(n);
        return 0;
    }
}

int dos_read_block(RecordFile& f, int64_t offset, char* buf, size_t len, size_t& got) {
    got = 0;
    if (f.fd < 0 || offset < 0) return dos_error::access_denied;
    for (;;) {
        ssize_t n = pread(f.fd, buf, len, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_error_from_errno(errno);
        got = size_t(n);
        return 0;
    }
}

int dos_replace_file(const std::string& dos_path, const std::string& bytes) {
    std::string host;
    int err = dos_resolve(dos_path, host);
    return err ? err : replace_host(host, bytes);
}

int dos_replace_user_file(const std::string& typed, const std::string& bytes, const ProtectedFiles* protect) {
    std::string host;
    int err = dos_resolve_user_path(typed, host);
    return err ? err : replace_host(host, bytes, protect);
}

int dos_delete(const std::string& pattern) {
    DosPath p;
    int err = parse_dos_path(pattern, p);
    if (err) return err;
    if (p.parts.empty() || !is_wild(p.parts.back())) {
        std::string host;
        err = dos_resolve(pattern, host);
        return err ? err : delete_host(host);
    }
    std::vector<std::string> found = dos_glob(pattern);
    if (found.empty()) return dos_error::file_not_found;
    for (const std::string& host : found) {
        int e = delete_host(host);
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
