// File stamps by stat, and the exchange of two names by renameat2.
#include "platform/files/file_stamp.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/dos.h"
#include "platform/files/dos_error.h"
#include "platform/files/dos_internal.h"
#include "platform/files/end_signals.h"

using namespace dos_internal;

namespace {

std::string dir_of(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
}

void sync_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool without_renameat2 = false;  // tests: the file system's exchange taken as missing

// Where the file system cannot exchange: a's file gets a second name of a
// temporary's form (swept, should this process die, like any temporary),
// b's file takes a's name in one rename and a's file b's. a names a file at
// every moment; the ending signals wait until it is done.
int exchange_through_third_name(const std::string& a, const std::string& b) {
    std::string aside = dir_of(a) + "/.gedan-" + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    close(fd);
    EndSignalsHeld held;
    unlink(aside.c_str());
    if (link(a.c_str(), aside.c_str()) != 0 && rename(a.c_str(), aside.c_str()) != 0) {
        const int e = dos_error_from_errno(errno);
        unlink(aside.c_str());
        return e;
    }
    if (rename(b.c_str(), a.c_str()) != 0) {
        const int e = dos_error_from_errno(errno);
        if (access(a.c_str(), F_OK) == 0) unlink(aside.c_str());  // a was linked, not moved
        else rename(aside.c_str(), a.c_str());
        return e;
    }
    if (rename(aside.c_str(), b.c_str()) != 0) return dos_error_from_errno(errno);
    return 0;
}

}  // namespace

int file_stamp_of(const std::string& dos_path, FileStamp& stamp) {
    std::string host;
    if (int e = dos_resolve(dos_path, host)) return e;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    stamp = file_stamp_from(st);
    return 0;
}

int replacement_stamp(const FileReplacement& r, FileStamp& stamp) {
    struct stat st {};
    if (r.fd < 0 || fstat(r.fd, &st) != 0) return dos_error::access_denied;
    stamp = file_stamp_from(st);
    return 0;
}

std::string file_stamp_text(const FileStamp& s) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%" PRId64 " %" PRId64 " %" PRIu64 " %" PRIu64, s.size, s.mtime_ns, s.inode,
                  s.device);
    return buf;
}

bool file_stamp_parse(const std::string& text, FileStamp& s) {
    s = FileStamp{};
    s.present = std::sscanf(text.c_str(), "%" SCNd64 " %" SCNd64 " %" SCNu64 " %" SCNu64, &s.size, &s.mtime_ns,
                            &s.inode, &s.device) == 4;
    return s.present;
}

bool same_file_as_renamed(const FileStamp& a, const FileStamp& b) {
    return a.present == b.present && a.size == b.size && a.mtime_ns == b.mtime_ns && a.inode == b.inode &&
           a.device == b.device;
}

void exchange_files_without_renameat2(bool on) { without_renameat2 = on; }

int dos_exchange_files(const std::string& dos_a, const std::string& dos_b) {
    std::string a, b;
    if (int e = dos_resolve(dos_a, a)) return e;
    if (int e = dos_resolve(dos_b, b)) return e;
    // Each file is replaced by the other: one that may not be written stays (75).
    for (const std::string& host : {a, b}) {
        struct stat st {};
        if (stat(host.c_str(), &st) != 0) return dos_error_from_errno(errno);
        if (!S_ISREG(st.st_mode) || !writable(host, st)) return dos_error::access_denied;
    }
    errno = EINVAL;
    if (without_renameat2 || renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return dos_error_from_errno(errno);
        if (int e = exchange_through_third_name(a, b)) return e;
    }
    sync_dir(dir_of(a));
    return 0;
}
