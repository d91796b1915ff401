// The pipe buffer of an output stream, through fcntl(F_SETPIPE_SZ), and
// gathered writes through writev.
#include "platform/files/output_pipe.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <vector>

void widen_output_pipe(std::FILE* out) {
    const int fd = fileno(out);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    // 1 MB is the most an ordinary user may ask for by default; a refusal keeps the pipe as it was.
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

bool write_pieces(std::FILE* out, const std::string_view* pieces, size_t count) {
    const int fd = fileno(out);
    if (fd < 0) {  // a stream in memory
        for (size_t i = 0; i < count; ++i)
            if (std::fwrite(pieces[i].data(), 1, pieces[i].size(), out) != pieces[i].size()) return false;
        return true;
    }
    if (std::fflush(out) != 0) return false;
    std::vector<iovec> io;
    io.reserve(std::min<size_t>(count, IOV_MAX));
    size_t next = 0;  // the first piece not yet in io
    size_t done = 0;  // bytes of io[0] already written
    for (;;) {
        if (io.empty()) {
            for (; next < count && io.size() < IOV_MAX; ++next)
                if (!pieces[next].empty()) io.push_back({const_cast<char*>(pieces[next].data()), pieces[next].size()});
            if (io.empty()) return true;
            done = 0;
        }
        io[0].iov_base = static_cast<char*>(io[0].iov_base) + done;
        io[0].iov_len -= done;
        const ssize_t n = writev(fd, io.data(), int(io.size()));
        if (n < 0 && errno == EINTR) {
            done = 0;
            continue;
        }
        if (n < 0) return false;
        if (n == 0) {  // no progress: never loop on it
            errno = EIO;
            return false;
        }
        // Drop what went out; a partial write leaves the rest of a piece at the front.
        size_t left = size_t(n), gone = 0;
        while (gone < io.size() && left >= io[gone].iov_len) left -= io[gone++].iov_len;
        io.erase(io.begin(), io.begin() + long(gone));
        done = left;
    }
}
