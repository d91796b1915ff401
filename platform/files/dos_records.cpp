// Files of fixed-length records (the card file): opened once for a visit,
// read and written in place at a record's offset, each write synced.
#include "platform/files/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/files/dos_error.h"
#include "platform/files/dos_internal.h"

using namespace dos_internal;

namespace {

int64_t nanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

FileStamp dos_internal::file_stamp_from(const struct stat& st) {
    FileStamp s;
    s.present = true;
    s.size = int64_t(st.st_size);
    s.mtime_ns = nanoseconds(st.st_mtim);
    s.ctime_ns = nanoseconds(st.st_ctim);
    s.inode = uint64_t(st.st_ino);
    s.device = uint64_t(st.st_dev);
    return s;
}

namespace {

// The open file as it stands now: what the program itself did to it.
void note_own_state(RecordFile& f) {
    struct stat st {};
    if (f.fd >= 0 && fstat(f.fd, &st) == 0) f.known = file_stamp_from(st);
}

}  // namespace

FileStamp dos_file_stamp(const std::string& path) {
    std::string host;
    struct stat st {};
    if (dos_resolve_user_path(path, host) != 0 || stat(host.c_str(), &st) != 0) return FileStamp{};
    return file_stamp_from(st);
}

bool same_file_stamp(const FileStamp& a, const FileStamp& b) {
    if (!a.present || !b.present) return a.present == b.present;
    return a.size == b.size && a.mtime_ns == b.mtime_ns && a.ctime_ns == b.ctime_ns && a.inode == b.inode &&
           a.device == b.device;
}

bool record_changed_outside(const RecordFile& f) {
    if (f.fd < 0 || f.host.empty()) return false;
    struct stat st {};
    FileStamp now = stat(f.host.c_str(), &st) == 0 ? file_stamp_from(st) : FileStamp{};
    return !same_file_stamp(now, f.known);
}

int record_open(const std::string& dos_path, RecordFile& f) {
    record_close(f);
    std::string host;
    int err = dos_resolve(dos_path, host);
    if (err) return err;
    struct stat st {};
    const bool exists = stat(host.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return dos_error::access_denied;
    // A file nobody may write (0444) stays unwritten for root too; such a
    // file, and one this user may not write, is opened to be read only.
    if (!exists || writable(host, st)) {
        f.fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, new_file_mode());
        if (f.fd < 0 && !(exists && (errno == EACCES || errno == EPERM || errno == EROFS)))
            return dos_error_from_errno(errno);
    }
    if (f.fd < 0) {
        f.fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
        if (f.fd < 0) return dos_error_from_errno(errno);
        f.read_only = true;
    }
    f.host = host;
    note_own_state(f);
    return 0;
}

int record_read(RecordFile& f, int64_t offset, char* buf, int len) {
    if (f.fd < 0 || offset < 0 || len < 0) return dos_error::access_denied;
    int done = 0;
    while (done < len) {
        ssize_t n = pread(f.fd, buf + done, size_t(len - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_error_from_errno(errno);
        if (n == 0) break;
        done += int(n);
    }
    std::fill(buf + done, buf + len, '\0');
    return (done == 0 && len > 0) ? dos_error::no_data : 0;
}

namespace {

int write_all(int fd, int64_t offset, const char* buf, int len) {
    int done = 0;
    while (done < len) {
        ssize_t n = pwrite(fd, buf + done, size_t(len - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return dos_error_from_errno(n < 0 ? errno : ENOSPC);
        done += int(n);
    }
    return 0;
}

// An injected failure: the part a full disk would take, then the error.
int injected_partial_write(int fd, int64_t offset, const char* buf, int len) {
    int e = errno;
    int part = std::min(dos.fault_partial, len);
    dos.fault_partial = -1;
    if (part > 0) write_all(fd, offset, buf, part);
    return dos_error_from_errno(e);
}

}  // namespace

// A write that fails part way (a full disk, a file-size limit) is undone:
// the old bytes go back where the write covered them and the file is cut
// back to its old length, so that no torn record is left behind.
int record_write(RecordFile& f, int64_t offset, const char* buf, int len) {
    if (f.fd < 0 || f.read_only || offset < 0 || len < 0) return dos_error::access_denied;
    struct stat st {};
    if (fstat(f.fd, &st) != 0) return dos_error_from_errno(errno);
    const int64_t old_length = int64_t(st.st_size);
    std::string old_bytes(size_t(std::clamp<int64_t>(old_length - offset, 0, len)), '\0');
    if (!old_bytes.empty()) {
        if (int err = record_read(f, offset, old_bytes.data(), int(old_bytes.size()))) return err;
    }
    int err = injected_fault() ? injected_partial_write(f.fd, offset, buf, len) : write_all(f.fd, offset, buf, len);
    if (err == 0 && fdatasync(f.fd) != 0) err = dos_error_from_errno(errno);
    if (err == 0) {
        note_own_state(f);
        return 0;
    }
    if (!old_bytes.empty()) write_all(f.fd, offset, old_bytes.data(), int(old_bytes.size()));
    if (fstat(f.fd, &st) == 0 && int64_t(st.st_size) > old_length) {
        [[maybe_unused]] int cut = ftruncate(f.fd, off_t(old_length));
    }
    fdatasync(f.fd);
    note_own_state(f);
    return err;
}

int record_length(RecordFile& f, int64_t& len) {
    len = 0;
    struct stat st {};
    if (f.fd < 0) return dos_error::access_denied;
    if (fstat(f.fd, &st) != 0) return dos_error_from_errno(errno);
    len = int64_t(st.st_size);
    return 0;
}

void record_close(RecordFile& f) {
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    f.host.clear();
    f.known = FileStamp{};
    f.read_only = false;
}

bool record_writable(const RecordFile& f) { return f.fd >= 0 && !f.read_only; }
