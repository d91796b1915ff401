// The hand-over to another program: execv, never a shell, with nothing of
// this process left open in the new one.
#include "platform/process/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files/dos.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"

void close_on_exec_all() {
#ifdef CLOSE_RANGE_CLOEXEC
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
    // Older kernels: walk the descriptor table.
    DIR* d = opendir("/proc/self/fd");
    if (!d) {
        for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
        return;
    }
    std::vector<int> fds;
    while (dirent* e = readdir(d)) {
        int fd = std::atoi(e->d_name);
        if (fd > 2 && fd != dirfd(d)) fds.push_back(fd);
    }
    closedir(d);
    for (int fd : fds) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

int exec_program(const std::string& dos_path, const std::string& name) {
    std::string host;
    int err = dos_resolve(dos_path, host);
    if (err) return err;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    if (!S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) return dos_error::access_denied;
    std::string argv0 = cp437::to_utf8(name);
    char* argv[] = {argv0.data(), nullptr};
    term_suspend();
    close_on_exec_all();
    execv(host.c_str(), argv);
    // A file the kernel cannot run (no permission, no program format it
    // knows) is refused access, not a device fault.
    int e = errno;
    return e == EACCES || e == EPERM || e == ENOEXEC ? dos_error::access_denied : dos_error_from_errno(e);
}
