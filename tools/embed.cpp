// Build tool: turns a UTF-8 text file into a C++ source holding its code page
// 437 bytes with CR LF line ends, as the program reads its data files.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gedan_embed INPUT OUTPUT SYMBOL\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "gedan_embed: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::string bytes;
    size_t i = 0;
    while (i < text.size()) {
        Utf8Char c = utf8_decode(text.data() + i, text.size() - i);
        if (c.status != Utf8Status::ok) {
            std::cerr << "gedan_embed: " << argv[1] << " is not UTF-8 at byte " << i << "\n";
            return 1;
        }
        const char32_t cp = c.cp;
        i += c.length;
        if (cp == '\r') continue;
        if (cp == '\n') {
            bytes += "\r\n";
            continue;
        }
        int b = cp437::from_unicode(cp);
        if (b < 0) {
            std::cerr << "gedan_embed: character U+" << std::hex << unsigned(cp) << " has no code page 437 byte\n";
            return 1;
        }
        bytes += static_cast<char>(b);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated from " << argv[1] << "; do not edit.\n#include <cstddef>\n";
    out << "extern const unsigned char " << argv[3] << "[] = {";
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (k % 16 == 0) out << "\n";
        out << unsigned(static_cast<unsigned char>(bytes[k])) << ",";
    }
    out << "0};\nextern const std::size_t " << argv[3] << "_size = " << bytes.size() << ";\n";
    return out ? 0 : 1;
}
