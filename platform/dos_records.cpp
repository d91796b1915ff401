// Files of fixed-length records (the card file): opened once for a visit,
// read and written in place at a record's offset, each write synced.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_internal.h"

using namespace dos_internal;

// Keeps one descriptor in the RecordFile between calls and does positioned reads and writes on it,
// so no call depends on where an earlier one ended. Offsets and lengths are in bytes; callers work
// out where a record lies. Opening closes what f held before, so f.fd must be negative or a
// descriptor f owns. After a failed open or a close, the other calls give access_denied.
int record_open(const std::string& dos_path, RecordFile& f) {
    record_close(f);
    std::string host;
    int err = dos_resolve(dos_path, host);
    if (err) return err;
    struct stat st {};
    // A missing file passes this test and is created empty by the open below.
    if (stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return dos_error::access_denied;
    f.fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, new_file_mode());
    return f.fd < 0 ? dos_error_from_errno(errno) : 0;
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
    // A record cut short by the end of the file is padded: with len 128 and 100 bytes left, 28
    // zeros follow and the result is 0. With nothing left, the buffer is all zeros and the result
    // is no_data.
    std::fill(buf + done, buf + len, '\0');
    return (done == 0 && len > 0) ? dos_error::no_data : 0;
}

int record_write(RecordFile& f, int64_t offset, const char* buf, int len) {
    if (f.fd < 0 || offset < 0 || len < 0) return dos_error::access_denied;
    // The injected fault strikes before any byte is written, so the old record stays whole.
    if (injected_fault()) return dos_error_from_errno(errno);
    int done = 0;
    while (done < len) {
        ssize_t n = pwrite(f.fd, buf + done, size_t(len - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return dos_error_from_errno(n < 0 ? errno : ENOSPC);
        done += int(n);
    }
    // Success is reported only once the data has been flushed, so each record written costs a
    // sync.
    return fdatasync(f.fd) == 0 ? 0 : dos_error_from_errno(errno);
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
    // Marking it closed makes a second close harmless; the number may by then belong to another
    // file.
    f.fd = -1;
}
