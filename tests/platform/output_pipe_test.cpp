// The output pipe is widened for the large commands; anything else is left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/output_pipe.h"

TEST(OutputPipe, APipeIsWidenedAndAFileIsLeftAlone) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::FILE* out = fdopen(p[1], "w");
    const int before = fcntl(p[1], F_GETPIPE_SZ);
    widen_output_pipe(out);
    long most = 0;
    if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
        if (std::fscanf(limit, "%ld", &most) != 1) most = 0;
        std::fclose(limit);
    }
    // Where the kernel allows 1 MB it is given; it never shrinks.
    EXPECT_GE(fcntl(p[1], F_GETPIPE_SZ), most >= (1 << 20) ? std::max(before, 1 << 20) : before);
    std::fclose(out);
    close(p[0]);

    std::FILE* file = std::tmpfile();
    widen_output_pipe(file);  // no pipe: nothing to do, and no failure
    EXPECT_EQ(std::fputs("x", file), 1);
    std::fclose(file);
}
