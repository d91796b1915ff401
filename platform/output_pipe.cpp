// The pipe buffer of an output stream, through fcntl(F_SETPIPE_SZ).
#include "platform/output_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>

void widen_output_pipe(std::FILE* out) {
    const int fd = fileno(out);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    // 1 MB is the most an ordinary user may ask for by default; a refusal keeps the pipe as it was.
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}
