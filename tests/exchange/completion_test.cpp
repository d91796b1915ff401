// The shell completions name the export formats the program has: a format
// added to the table and not to the completion files would never be offered.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "exchange/export.h"

namespace {

std::string source_file(const std::string& path) {
    std::ifstream in(std::string(GEDAN_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShellCompletion, BothFilesOfferExactlyTheExportFormats) {
    std::string names = export_format_list(" ", " ");
    EXPECT_NE(source_file("doc/completion/gedan").find("compgen -W '" + names + "'"), std::string::npos) << names;
    EXPECT_NE(source_file("doc/completion/_gedan").find(":Format:(" + names + ")"), std::string::npos) << names;
}

}  // namespace
