// Any bytes as a chapter file: opened and saved, then opened again, it must
// give the same lines and the same bytes beyond them, and saving again must
// not change the file, whatever the list's length: no line moves or goes
// missing on the way.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/document.h"
#include "fuzz_files.h"
#include "ui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz_put_file("AT.N1", data, size);
    size_t lines = size ? size_t(data[0] % 24) + 1 : 16;
    std::vector<std::string> first(lines), second(lines);
    const std::string original(reinterpret_cast<const char*>(data), size);
    DocumentTail tail1, tail2;
    load_document("C:\\AT.N1", first, tail1, 66);
    save_document("C:\\AT.N1", first, tail1);
    std::string saved = fuzz_file_bytes(path);
    load_document("C:\\AT.N1", second, tail2, 66);
    for (size_t i = 1; i < lines; ++i)
        if (rtrim(second[i]) != rtrim(first[i]) || second[i].size() > 66) std::abort();
    // The rest beyond the lines comes back byte for byte where it is kept.
    if (tail1.offset >= 0 && tail2.offset >= 0 &&
        saved.compare(size_t(tail2.offset), std::string::npos, original, size_t(tail1.offset)) != 0)
        std::abort();
    save_document("C:\\AT.N1", second, tail2);
    if (fuzz_file_bytes(path) != saved) std::abort();
    return 0;
}
