// The data directory's checks at start and its lock: flock on the directory
// itself, so that no lock file ever lies among the user's files.
#include "platform/files/data_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos.h"

namespace {

int lock_fd = -1;      // the directory, opened close-on-exec while the lock is held
std::string lock_dir;  // which directory that is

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

DataDirLock data_dir_lock() {
    std::string dir = dos_home_dir();
    if (lock_fd >= 0 && lock_dir == dir) return DataDirLock::taken;
    data_dir_unlock();  // the data directory changed (tests do that)
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DataDirLock::failed;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        close(fd);
        return e == EWOULDBLOCK ? DataDirLock::busy : DataDirLock::failed;
    }
    lock_fd = fd;
    lock_dir = dir;
    return DataDirLock::taken;
}

void data_dir_unlock() {
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
    lock_dir.clear();
}

bool data_dir_locked() { return lock_fd >= 0; }
