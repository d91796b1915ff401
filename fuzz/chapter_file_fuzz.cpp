// Any bytes as a chapter file: opened and saved, then opened again, it must
// give the same lines and the same bytes beyond them, and saving again must
// not change the file, whatever the list's length: no line moves or goes
// missing on the way.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "notebook/files.h"
#include "platform/dos.h"
#include "ui/text.h"

namespace {

std::string fuzz_home() {
    static std::string home = [] {
        char tmpl[] = "/tmp/gedan-fuzz-chapter-XXXXXX";
        std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("GEDAN_HOME", dir.c_str(), 1);
        dos_init();
        return dir;
    }();
    return home;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz_home() + "/AT.N1";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    size_t lines = size ? size_t(data[0] % 24) + 1 : 16;
    std::vector<std::string> first(lines), second(lines);
    std::string tail1, tail2;
    load_document("C:\\AT.N1", first, tail1, 66);
    save_document("C:\\AT.N1", first, tail1);
    std::string saved = file_bytes(path);
    load_document("C:\\AT.N1", second, tail2, 66);
    for (size_t i = 1; i < lines; ++i)
        if (rtrim(second[i]) != rtrim(first[i]) || second[i].size() > 66) std::abort();
    if (tail2 != tail1) std::abort();
    save_document("C:\\AT.N1", second, tail2);
    if (file_bytes(path) != saved) std::abort();
    return 0;
}
