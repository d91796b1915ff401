// Documents of the page editor: loading and saving with the bytes beyond the
// lines, and the page transfers.
#include <gtest/gtest.h>

#include "editor/document.h"
#include "editor/editor_fixture.h"
#include "platform/text/cp437.h"

namespace {

using DocumentTest = EditorTest;

TEST_F(DocumentTest, LongLinesAreCutAndShortOnesPaddedOnThePage) {
    put("AT.N1", std::string(80, 'x') + "\r\nkurz\r\n");
    std::vector<std::string> doc(18 * 15 + 1);
    DocumentTail tail;
    load_document("C:\\AT.N1", doc, tail, 66);
    EXPECT_EQ(doc[1], std::string(66, 'x'));
    EXPECT_EQ(tail.offset, -1);  // nothing beyond the lines

    std::vector<std::string> page;
    copy_page_out(doc, 1, 15, 66, page);
    ASSERT_EQ(page.size(), 16u);
    EXPECT_EQ(page[2], "kurz" + std::string(62, ' '));
    page[2] = "neu" + std::string(63, ' ');
    copy_page_in(doc, 1, 15, page);
    EXPECT_EQ(doc[2], "neu");

    save_document("C:\\AT.N1", doc, tail);
    EXPECT_EQ(get("AT.N1"), std::string(66, 'x') + "\r\nneu\r\n");
}

TEST_F(DocumentTest, TextEndingOnPageThreeKeepsItsPositions) {
    std::vector<std::string> doc(18 * 15 + 1);
    DocumentTail tail;
    doc[1] = "Anfang";
    doc[2 * 15 + 4] = "Seite drei";
    save_document("C:\\AT.N2", doc, tail);
    std::vector<std::string> lines = file_lines("AT.N2");
    ASSERT_EQ(lines.size(), size_t(2 * 15 + 4));
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines.back(), "Seite drei");

    std::vector<std::string> again(18 * 15 + 1);
    load_document("C:\\AT.N2", again, tail, 66);
    std::vector<std::string> page;
    copy_page_out(again, 3, 15, 66, page);
    EXPECT_EQ(page[4].substr(0, 10), "Seite drei");
}

TEST_F(DocumentTest, EmptyChapterDeletesItsFile) {
    put("AT.N4", "alt\r\n");
    std::vector<std::string> doc(18 * 15 + 1);
    DocumentTail tail;
    save_document("C:\\AT.N4", doc, tail);
    EXPECT_FALSE(exists("AT.N4"));
}

TEST_F(DocumentTest, MissingFileLeavesTheListAsItWas) {
    std::vector<std::string> doc(16);
    DocumentTail tail;
    doc[3] = "bleibt";
    load_document("C:\\AT.N5", doc, tail, 66);
    EXPECT_EQ(doc[3], "bleibt");
    EXPECT_EQ(errors.last_error_code, 53);
}

// A chapter written with 42-line pages and opened with 15-line pages: the
// lines beyond the 270 the list takes come back when it is saved.
TEST_F(DocumentTest, ChapterLongerThanTheGeometryKeepsEveryLine) {
    std::string bytes;
    for (int i = 1; i <= 18 * 42; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    put("AT.N6", bytes);
    std::vector<std::string> doc(18 * 15 + 1);
    DocumentTail tail;
    load_document("C:\\AT.N6", doc, tail, 66);
    EXPECT_EQ(doc[270], "Zeile 270");
    EXPECT_EQ(bytes.substr(size_t(tail.offset), 11), "Zeile 271\r\n");
    doc[1] = "geändert"_cp;
    save_document("C:\\AT.N6", doc, tail);
    std::vector<std::string> lines = file_lines("AT.N6");
    ASSERT_EQ(lines.size(), size_t(18 * 42));
    EXPECT_EQ(lines[0], "geändert"_cp);
    EXPECT_EQ(lines[270], "Zeile 271");
    EXPECT_EQ(lines.back(), "Zeile 756");
}

// What follows the document's lines comes back byte for byte, whatever its
// line ends and however long it is.
TEST_F(DocumentTest, BytesBeyondTheDocumentComeBackUnchanged) {
    struct Case {
        const char* name;
        std::string beyond;   // after the four lines the list takes
        std::string written;  // expected after them
    };
    const Case cases[] = {
        {"lone line feeds", "fünf\nsechs\n"_cp, "fünf\nsechs\n"_cp},
        {"no final line end", "fünf"_cp, "fünf"_cp},
        {"only blank lines", " \r\n\r\n  \r\n", ""},
        {"end of file mark",
         "fünf\r\n\x1a"
         "danach"_cp,
         "fünf\r\n\x1a"
         "danach"_cp},
        {"a million line ends", std::string(1000000, '\n') + "ganz unten", std::string(1000000, '\n') + "ganz unten"},
    };
    for (const Case& c : cases) {
        put("AT.N8", "eins\r\n\r\ndrei\r\nvier\r\n" + c.beyond);
        std::vector<std::string> doc(5);
        DocumentTail tail;
        load_document("C:\\AT.N8", doc, tail, 66);
        doc[1] = "EINS";
        save_document("C:\\AT.N8", doc, tail);
        std::string expected = "EINS\r\n \r\ndrei\r\nvier\r\n" + c.written;
        EXPECT_EQ(get("AT.N8"), expected) << c.name;
    }
}

// A ^Z within the document's lines ends its text; the mark and whatever
// follows it stay after the lines with text.
TEST_F(DocumentTest, EndOfFileMarkAndWhatFollowsItStay) {
    put("AT.N9",
        "eins\r\nzwei\r\n\x1a\x00\x01"
        "binär\r\n"_cp);
    std::vector<std::string> doc(18 * 15 + 1);
    DocumentTail tail;
    load_document("C:\\AT.N9", doc, tail, 66);
    EXPECT_EQ(doc[2], "zwei");
    EXPECT_EQ(doc[3], "");
    doc[3] = "drei";
    save_document("C:\\AT.N9", doc, tail);
    EXPECT_EQ(get("AT.N9"),
              "eins\r\nzwei\r\ndrei\r\n\x1a\x00\x01"
              "binär\r\n"_cp);
}

TEST_F(DocumentTest, BinaryAndOddLineEndsDoNotBreakTheLoad) {
    std::string bytes = "a\rb\nc\r\n";
    for (int i = 0; i < 2000; ++i) bytes += char(i % 256);
    put("AT.N7", bytes);
    std::vector<std::string> doc(18 * 15 + 1);
    DocumentTail tail;
    load_document("C:\\AT.N7", doc, tail, 66);
    EXPECT_EQ(doc[1], "a");
    EXPECT_EQ(doc[2], "b");
    EXPECT_EQ(doc[3], "c");
    for (size_t i = 1; i < doc.size(); ++i) EXPECT_LE(doc[i].size(), 66u) << i;
}

}  // namespace
