// Chapter and title files and the page geometry.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "notebook/files.h"
#include "platform/text/cp437.h"

namespace {

using FilesTest = EditorTest;

// The number follows .N without padding, so chapter 10 gets N10 rather than a second N1. Number 0
// belongs to the titles file, which is why chapters count from 1.
TEST(NotebookNames, ChapterFilesCarryTheDecimalNumber) {
    struct Case {
        int chapter;
        const char* expected;
    };
    const Case cases[] = {{1, "C:\\AT.N1"}, {9, "C:\\AT.N9"}, {10, "C:\\AT.N10"}, {15, "C:\\AT.N15"}};
    for (const Case& c : cases) EXPECT_EQ(chapter_file_name("C:\\AT", c.chapter), c.expected) << c.chapter;
    EXPECT_EQ(titles_file_name("C:\\AT"), "C:\\AT.N0");
}

TEST(NotebookGeometry, FiftyRowsGiveFortyTwoLinePages) {
    struct Case {
        int rows, lines;
    };
    // 49 and 50 rows stand on either side of the switch: 49 still gives the short page of 15
    // lines, 50 the long one of 42.
    const Case cases[] = {{25, 15}, {43, 15}, {49, 15}, {50, 42}};
    for (const Case& c : cases) EXPECT_EQ(lines_per_page_for_rows(c.rows), c.lines) << c.rows;
}

TEST_F(FilesTest, TitlesFileWithSevenAndThreeTitles) {
    put("AT.N0",
        " 7\r\nEinkauf\r\nReisen\r\nB\x81"
        "cher\r\n");
    std::vector<std::string> titles;
    int remembered = 0;
    load_titles("C:\\AT", titles, remembered);
    EXPECT_EQ(remembered, 7);
    ASSERT_EQ(titles.size(), 16u);
    EXPECT_EQ(titles[1], "Einkauf");
    EXPECT_EQ(titles[3], "Bücher"_cp);
    for (int i = 4; i <= 15; ++i) EXPECT_EQ(titles[size_t(i)], "") << i;

    save_titles("C:\\AT", titles, 3);
    EXPECT_EQ(get("AT.N0"),
              " 3\r\nEinkauf\r\nReisen\r\nB\x81"
              "cher\r\n");
}

TEST_F(FilesTest, MissingOrOddTitlesFileRemembersNoChapter) {
    struct Case {
        const char* content;  // nullptr: no file
        int remembered;
    };
    // Text, 99 and -3 all load as 0, no chapter; 12 lies within 1 to 15 and is kept.
    const Case cases[] = {{nullptr, 0}, {"Hallo\r\nEins\r\n", 0}, {" 99\r\n", 0}, {"-3\r\n", 0}, {" 12\r\n", 12}};
    for (const Case& c : cases) {
        std::filesystem::remove(host("AT.N0"));
        if (c.content) put("AT.N0", c.content);
        std::vector<std::string> titles;
        // Starts at a value no case expects, so a load that left it alone would fail the test.
        int remembered = -1;
        load_titles("C:\\AT", titles, remembered);
        EXPECT_EQ(remembered, c.remembered) << (c.content ? c.content : "(none)");
    }
}

}  // namespace
