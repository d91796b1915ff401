// Read-only opening and mapping of record files, and the replacement of a
// whole file by a new one: temporary file in the same directory, space
// reserved first, fsync, rename, directory sync. Every whole-file writer of
// the program comes through replace_begin_host, so the fault hooks here
// reach them all.
#include "platform/bulk_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/dos_internal.h"

namespace {

// A replacement runs from begin through its writes to commit or abandon, and the FileReplacement
// carries the descriptor, the temporary path and the target between the calls. The old file keeps
// its name and content until the rename in replace_commit. A failed write leaves the temporary
// file in place for replace_abandon, while a failed commit removes it itself. Record files take a
// separate path: opened read-only, then mapped. The sweep deletes temporary files that an
// interrupted run left in a directory.
constexpr int kSteps = 5;

struct FaultHook {
    int step = 0;   // operation that fails (counted over all kinds), 0 none
    int err = 0;
    int count = 0;  // operations done since the hook was set
    bool by_kind = false;
    ReplaceStep kind = ReplaceStep::write;
    int kind_counts[kSteps] = {};  // operations of each kind since the hook was set
};
FaultHook fault;

// True, with errno set, when the injected fault hits this operation.
bool faulted(ReplaceStep kind) {
    // The kind is the array index, so the values of ReplaceStep have to stay below kSteps.
    int& of_kind = fault.kind_counts[int(kind)];
    ++of_kind;
    ++fault.count;
    if (fault.err == 0 || fault.step <= 0) return false;
    // Step 3 counted over all kinds hits the first write, after create and reserve; by kind write
    // it hits the third write. The counters run on, so a fault hits once.
    bool hit = fault.by_kind ? (kind == fault.kind && of_kind == fault.step) : fault.count == fault.step;
    if (hit) errno = fault.err;
    return hit;
}

int from_errno() { return dos_error_from_errno(errno); }

void sync_directory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // some file systems cannot; the rename has happened all the same
    close(fd);
}

bool is_temp_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// Root passes every access test, so a file that nobody may write counts as
// read-only for root as well.
bool dos_internal::writable(const std::string& host, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return false;
    // Only EACCES counts as a refusal here; another error, such as a read-only file system, comes
    // up when the temporary file is created.
    return faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

int record_open_read_only(const std::string& dos_path, RecordFile& f) {
    record_close(f);
    std::string host;
    if (int err = dos_resolve(dos_path, host)) return err;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return from_errno();
    // Tested before the open, because opening a FIFO for reading would wait for a writer.
    if (!S_ISREG(st.st_mode)) return dos_error::access_denied;
    f.fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) return from_errno();
    posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

// The length must not exceed the file's size: touching a page wholly past its end raises SIGBUS.
int map_record_file(RecordFile& f, size_t length, FileMapping& m) {
    m = FileMapping{};
    // mmap refuses a length of zero, so an empty file succeeds with null data.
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

int replace_begin_host(const std::string& host_path, int64_t size, FileReplacement& r) {
    replace_abandon(r);
    r = FileReplacement{};
    r.target_path = host_path;
    struct stat st {};
    if (lstat(r.target_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {  // keep the link, replace what it names
        if (char* real = realpath(r.target_path.c_str(), nullptr)) {
            r.target_path = real;
            free(real);
        }
    }
    // The mode for a new file; an existing target's permission bits take its place below.
    r.mode = int(dos_internal::new_file_mode());
    if (stat(r.target_path.c_str(), &st) == 0) {
        // The rename would put a regular file where a device or FIFO stood.
        if (!S_ISREG(st.st_mode)) return dos_error::access_denied;
        if (!dos_internal::writable(r.target_path, st)) return dos_error::access_denied;
        r.mode = int(st.st_mode & 07777);
        r.replaces = true;
    }
    // "data/x" gives "data", "/x" gives "/" and a bare "x" gives ".".
    size_t slash = r.target_path.find_last_of('/');
    r.dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : r.target_path.substr(0, slash));
    if (!dos_internal::is_directory(r.dir)) return dos_error::path_not_found;
    r.temp_path = r.dir + "/.gedan-XXXXXX";
    if (faulted(ReplaceStep::create)) return from_errno();
    // mkostemp writes the chosen name over the X characters in temp_path itself.
    r.fd = mkostemp(r.temp_path.data(), O_CLOEXEC);
    if (r.fd < 0) {
        r.temp_path.clear();
        return from_errno();
    }
    // mkostemp creates the file for its owner alone; fchmod sets the wanted mode regardless of the
    // umask.
    fchmod(r.fd, mode_t(r.mode));
    // posix_fallocate returns its error instead of setting errno. It also grows the file to size
    // at once and the commit does not trim it, so at least size bytes have to be written or zeros
    // remain at the end.
    int e = faulted(ReplaceStep::reserve) ? errno : (size > 0 ? posix_fallocate(r.fd, 0, off_t(size)) : 0);
    // File systems without reservation still report a full disk when written.
    if (e == EOPNOTSUPP || e == EINVAL) e = 0;
    if (e) {
        replace_abandon(r);
        return dos_error_from_errno(e);
    }
    return 0;
}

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
        // A write that takes nothing counts as a full disk; otherwise the loop would never end.
        if (n <= 0) return n < 0 ? from_errno() : dos_error::disk_full;
        done += size_t(n);
    }
    return 0;
}

// Appends the old file's bytes from offset to its end, which works until the commit because the
// target still names the old file. For 70000 bytes and offset 100 it reads 65536 bytes at 100,
// 4364 at 65636, then nothing at 70000.
int replace_copy_old(FileReplacement& r, int64_t offset) {
    int in = open(r.target_path.c_str(), O_RDONLY | O_CLOEXEC);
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
    if (r.fd < 0) return dos_error::access_denied;
    int err = 0;
    // The data has to reach the disk before the rename, or a power cut could leave the name on an
    // incomplete file.
    if (faulted(ReplaceStep::sync) || fsync(r.fd) != 0) err = from_errno();
    // Closed even after a failed sync, and the first error is the one kept.
    if (close(r.fd) != 0 && !err) err = from_errno();
    r.fd = -1;
    if (!err && (faulted(ReplaceStep::rename) || rename(r.temp_path.c_str(), r.target_path.c_str()) != 0))
        err = from_errno();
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
    // A path still holding the X characters is the bare template, left when the create step was
    // made to fail, so there is no file to delete.
    if (!r.temp_path.empty() && r.temp_path.find("XXXXXX") == std::string::npos) unlink(r.temp_path.c_str());
    r.temp_path.clear();
}

// Gives a stream for targets that are written directly instead of replaced. Null with error 0
// means the path is missing or is another kind of file; null with an error means the open failed.
std::FILE* open_host_stream(const std::string& host_path, int& error) {
    error = 0;
    struct stat st {};
    if (stat(host_path.c_str(), &st) != 0) return nullptr;
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISSOCK(st.st_mode)) return nullptr;
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal of the process.
    int fd = open(host_path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    std::FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        // Taken before the close, which may change errno.
        error = from_errno();
        if (fd >= 0) close(fd);
    }
    return f;
}

bool is_replacement_temp_name(const std::string& name) {
    static const std::string prefix = ".gedan-";
    // The name must have exactly 13 characters, as in ".gedan-a1B2c3".
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!is_temp_char(name[i])) return false;
    return true;
}

int sweep_replacement_temps() { return sweep_replacement_temps_in(dos_home_dir()); }

// Meant for a time when no replacement is under way in the directory, since its temporary file
// would be deleted too and its rename would fail.
int sweep_replacement_temps_in(const std::string& home) {
    DIR* d = opendir(home.c_str());
    if (!d) return 0;
    int removed = 0;
    while (dirent* e = readdir(d)) {
        if (!is_replacement_temp_name(e->d_name)) continue;
        std::string path = home + "/" + e->d_name;
        struct stat st {};
        // lstat does not follow links, so a link or directory with a matching name stays.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
    }
    closedir(d);
    return removed;
}

// Starts the counters again from zero; an err of 0 switches the fault off.
void replace_inject_fault(int step, int err) {
    fault = FaultHook{};
    fault.step = err ? step : 0;
    fault.err = err;
}

// With kind write and nth 2 the first write goes through and the second fails with err.
void replace_inject_fault_at(ReplaceStep kind, int nth, int err) {
    fault = FaultHook{};
    fault.step = err ? nth : 0;
    fault.err = err;
    fault.by_kind = true;
    fault.kind = kind;
}

// Counts run without a fault as well, so a trial run shows how many operations of a kind there are
// to fail.
int replace_step_count(ReplaceStep kind) { return fault.kind_counts[int(kind)]; }
