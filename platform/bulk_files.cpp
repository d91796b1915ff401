// Read-only opening and mapping of record files, and the replacement of a
// whole file by a new one: temporary file in the same directory, space
// reserved first, fsync, rename, directory sync.
#include "platform/bulk_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_internal.h"

namespace {

struct FaultHook {
    int step = 0;   // operation that fails, 0 none
    int err = 0;
    int count = 0;  // operations done since the hook was set
};
FaultHook fault;

// True, with errno set, when the injected fault hits this operation.
bool faulted() {
    if (fault.step <= 0) return false;
    if (++fault.count != fault.step) return false;
    errno = fault.err;
    return true;
}

int from_errno() { return dos_error_from_errno(errno); }

void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot; the rename has happened all the same
    close(fd);
}

}  // namespace

int record_open_read_only(const std::string& dos_path, RecordFile& f) {
    record_close(f);
    std::string host;
    if (int err = dos_resolve(dos_path, host)) return err;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return from_errno();
    if (!S_ISREG(st.st_mode)) return 75;
    f.fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) return from_errno();
    posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

int map_record_file(RecordFile& f, size_t length, FileMapping& m) {
    m = FileMapping{};
    if (length == 0) return 0;
    if (f.fd < 0) return 75;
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
    if (int err = dos_resolve(dos_path, r.target_path)) return err;
    struct stat st {};
    if (lstat(r.target_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {  // keep the link, replace what it names
        if (char* real = realpath(r.target_path.c_str(), nullptr)) {
            r.target_path = real;
            free(real);
        }
    }
    r.mode = int(dos_internal::new_file_mode());
    if (stat(r.target_path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return 75;
        r.mode = int(st.st_mode & 07777);
    }
    size_t slash = r.target_path.find_last_of('/');
    r.dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : r.target_path.substr(0, slash));
    r.temp_path = r.dir + "/.gedan-XXXXXX";
    if (faulted()) return from_errno();
    r.fd = mkstemp(r.temp_path.data());
    if (r.fd < 0) return from_errno();
    fchmod(r.fd, mode_t(r.mode));
    int e = faulted() ? errno : (size > 0 ? posix_fallocate(r.fd, 0, off_t(size)) : 0);
    // File systems without reservation still report a full disk when written.
    if (e == EOPNOTSUPP || e == EINVAL) e = 0;
    if (e) {
        replace_abandon(r);
        return dos_error_from_errno(e);
    }
    return 0;
}

int replace_write(FileReplacement& r, const char* data, size_t length) {
    if (r.fd < 0) return 75;
    if (faulted()) return from_errno();
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(r.fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? from_errno() : 61;
        done += size_t(n);
    }
    return 0;
}

int replace_commit(FileReplacement& r) {
    if (r.fd < 0) return 75;
    int err = 0;
    if (faulted() || fsync(r.fd) != 0) err = from_errno();
    if (close(r.fd) != 0 && !err) err = from_errno();
    r.fd = -1;
    if (!err && (faulted() || rename(r.temp_path.c_str(), r.target_path.c_str()) != 0)) err = from_errno();
    if (err) {
        unlink(r.temp_path.c_str());
        r.temp_path.clear();
        return err;
    }
    r.temp_path.clear();
    sync_directory(r.dir);
    return 0;
}

void replace_abandon(FileReplacement& r) {
    if (r.fd >= 0) close(r.fd);
    r.fd = -1;
    if (!r.temp_path.empty() && r.temp_path.find("XXXXXX") == std::string::npos) unlink(r.temp_path.c_str());
    r.temp_path.clear();
}

void replace_inject_fault(int step, int err) {
    fault = FaultHook{};
    fault.step = err ? step : 0;
    fault.err = err;
}
