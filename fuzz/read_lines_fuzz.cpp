// Any bytes as a text-line file: read_lines must neither crash nor leak.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "ui/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_put_file("AT.NRT", data, size);
    // The list length comes from the first byte, so short and long lists are both tried.
    std::vector<std::string> lines(size ? size_t(data[0] % 40) : 17, "x");
    int16_t has_text = 0, error = 0;
    read_lines(lines, "C:\\AT.NRT", has_text, error);
    if (error != 0) std::abort();
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find_first_of("\r\n\x1A") != std::string::npos) std::abort();
    write_lines(lines, "C:\\AT.NRT", has_text, error);
    return 0;
}
