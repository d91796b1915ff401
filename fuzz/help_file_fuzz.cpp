// Random help files: the topic reader must neither crash nor read past its input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/toolkit/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t cut = bytes.find('\n');
    std::string topic = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    help_topic_in(bytes, topic);
    help_topic_in(bytes, "");
    return 0;
}
