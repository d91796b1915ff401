// Standard output into a pipe at full speed: a command that writes hundreds
// of megabytes (--suche on a million cards) asks for a larger pipe buffer,
// so that each large write wakes the reading side a few times, not dozens,
// and hands over many pieces of text in one call instead of a buffer's
// worth at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Widens the pipe out writes into to 1 MB where the kernel allows it;
// nothing happens for a file, a terminal or when the kernel refuses.
void widen_output_pipe(std::FILE* out);

// Writes the pieces in order after what out holds already, all of them or
// false (errno tells why). A stream with a file descriptor gets them in as
// few system calls as the kernel takes; out's buffer is flushed first.
bool write_pieces(std::FILE* out, const std::string_view* pieces, size_t count);
