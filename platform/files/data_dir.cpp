// The data directory's checks at start and its lock: an open file
// description lock on a file in it.
#include "platform/files/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos.h"

namespace {

constexpr const char* kLockName = ".gedan.lock";

int lock_fd = -1;      // the lock file, open close-on-exec while the lock is held
std::string lock_dir;  // the data directory it is in

// The first component of the path that exists and is not a directory.
bool file_in_the_way(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        struct stat st {};
        if (stat(path.substr(0, at).c_str(), &st) != 0) return false;
        if (!S_ISDIR(st.st_mode)) return true;
    }
    return false;
}

}  // namespace

DataDirProblem data_dir_check() {
    std::string home = dos_home_dir();
    struct stat st {};
    if (stat(home.c_str(), &st) != 0)
        return file_in_the_way(home) ? DataDirProblem::not_a_directory : DataDirProblem::cannot_create;
    if (!S_ISDIR(st.st_mode)) return DataDirProblem::not_a_directory;
    if (access(home.c_str(), W_OK | X_OK) != 0) return DataDirProblem::not_writable;
    return DataDirProblem::none;
}

namespace {

// Locks the open file; taken, busy or failed.
DataDirLock lock_file(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int command = F_OFD_SETLK;
    while (fcntl(fd, command, &whole) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL && command == F_OFD_SETLK) {  // a kernel without them: the process's own lock
            command = F_SETLK;
            continue;
        }
        return errno == EAGAIN || errno == EACCES ? DataDirLock::busy : DataDirLock::failed;
    }
    return DataDirLock::taken;
}

// The file under the name is still the one open as fd (not removed and
// made again by a second program while this one waited for it).
bool still_named(int fd, const std::string& path) {
    struct stat open_st {
    }, named{};
    return fstat(fd, &open_st) == 0 && stat(path.c_str(), &named) == 0 && open_st.st_dev == named.st_dev &&
           open_st.st_ino == named.st_ino;
}

}  // namespace

DataDirLock data_dir_lock() {
    std::string dir = dos_home_dir();
    if (lock_fd >= 0 && lock_dir == dir) return DataDirLock::taken;
    data_dir_unlock();  // the data directory changed (tests do that)
    const std::string path = dir + "/" + kLockName;
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) return DataDirLock::failed;
        struct stat st {};
        DataDirLock got = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? lock_file(fd) : DataDirLock::failed;
        if (got == DataDirLock::taken && !still_named(fd, path)) {
            close(fd);
            continue;
        }
        if (got != DataDirLock::taken) {
            close(fd);
            return got;
        }
        lock_fd = fd;
        lock_dir = dir;
        return DataDirLock::taken;
    }
    return DataDirLock::failed;
}

void data_dir_unlock() {
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
    lock_dir.clear();
}

bool data_dir_locked() { return lock_fd >= 0; }

const char* data_dir_lock_name() { return kLockName; }
