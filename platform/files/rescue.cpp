// Rescue files under the XDG state directory: created exclusively, written
// whole and synced, so that a rescue never replaces an earlier one.
#include "platform/files/rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/dos.h"
#include "platform/files/dos_internal.h"
#include "platform/text/cp437.h"

namespace {

// The last component of a DOS or host name, without characters a file name cannot hold.
std::string base_name(const std::string& name) {
    size_t cut = name.find_last_of("\\/:");
    std::string base = cp437::to_utf8(cut == std::string::npos ? name : name.substr(cut + 1));
    for (char& c : base)
        if (c == '/' || c == '\0') c = '_';
    return base.empty() ? "Text" : base;
}

std::string time_stamp() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

int write_new(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -errno;
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) unlink(path.c_str());
    return err;
}

}  // namespace

std::string rescue_dir() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base = state && *state == '/' ? std::string(state) : dos_internal::user_home() + "/.local/state";
    return base + "/gedan";
}

namespace {

// A new file of bytes in dir, named from stem; 0, or the errno of the
// directory's own failure.
int write_in(const std::string& dir, const std::string& stem, const std::string& bytes, std::string& host_path) {
    for (int n = 1; n < 1000; ++n) {
        std::string path = dir + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
        int e = write_new(path, bytes);
        if (e == -EEXIST) continue;
        if (e < 0) return -e;
        if (e > 0) return e;
        host_path = path;
        return 0;
    }
    return EEXIST;
}

// The system's directory for temporary files.
std::string temp_dir() {
    const char* t = std::getenv("TMPDIR");
    return t && *t == '/' ? std::string(t) : std::string("/tmp");
}

}  // namespace

// When the state directory takes nothing (full, read-only, a file in its
// way), the user's home and then the temporary directory are the last
// places, the file named so that it is found among others.
int rescue_write(const std::string& name, const std::string& bytes, std::string& host_path) {
    host_path.clear();
    const std::string stem = base_name(name) + "-" + time_stamp();
    std::string dir = rescue_dir();
    int first = dos_internal::make_dirs(dir, 0700) ? write_in(dir, stem, bytes, host_path) : (errno ? errno : ENOTDIR);
    if (first == 0) return 0;
    for (const std::string& last : {dos_internal::user_home(), temp_dir()}) {
        if (!last.empty() && write_in(last, "gedan-" + stem, bytes, host_path) == 0) return 0;
    }
    return dos_error_from_errno(first);
}
