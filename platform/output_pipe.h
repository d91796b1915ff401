// Standard output into a pipe at full speed: a command that writes hundreds
// of megabytes (--suche on a million cards) asks for a larger pipe buffer,
// so that each large write wakes the reading side a few times, not dozens.
#pragma once

#include <cstdio>

// Widens the pipe out writes into to 1 MB where the kernel allows it;
// nothing happens for a file, a terminal or when the kernel refuses.
void widen_output_pipe(std::FILE* out);
