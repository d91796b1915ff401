// The output pipe is widened for the large commands; anything else is left
// alone. Pieces of text go out whole and in order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/output_pipe.h"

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

// Pieces go out in order after what the stream holds, into a file, a pipe
// and a stream in memory, more of them than one system call takes.
TEST(OutputPipe, PiecesFollowTheBufferedTextInOrder) {
    std::vector<std::string> texts;
    for (int i = 0; i < 2500; ++i) texts.push_back(i % 7 == 0 ? "" : std::string(size_t(i % 300), char('a' + i % 26)));
    std::vector<std::string_view> pieces(texts.begin(), texts.end());
    std::string expected = "vorher|";
    for (const std::string& t : texts) expected += t;
    expected += "|nachher";

    auto write_all = [&](std::FILE* f) {
        std::fputs("vorher|", f);
        EXPECT_TRUE(write_pieces(f, pieces.data(), pieces.size()));
        std::fputs("|nachher", f);
        std::fflush(f);
    };
    auto read_all = [](int fd) {
        std::string s;
        char buf[65536];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
        return s;
    };

    std::FILE* file = std::tmpfile();
    write_all(file);
    std::rewind(file);
    EXPECT_EQ(read_all(fileno(file)), expected);
    std::fclose(file);

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::string got;
    std::thread reader([&] { got = read_all(p[0]); });  // the text is larger than the pipe
    std::FILE* out = fdopen(p[1], "w");
    write_all(out);
    std::fclose(out);
    reader.join();
    close(p[0]);
    EXPECT_EQ(got, expected);

    char* memory = nullptr;
    size_t size = 0;
    std::FILE* in_memory = open_memstream(&memory, &size);
    write_all(in_memory);
    std::fclose(in_memory);
    EXPECT_EQ(std::string(memory, size), expected);
    std::free(memory);
}
