// Line and page operations, search and replace, the block file and the page
// of Ctrl+PgDn, called without a screen where they need none.
#include <gtest/gtest.h>

#include "editor/commands.h"
#include "editor_fixture.h"
#include "notebook/files.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

using CommandsTest = EditorTest;

// A page of n lines "L1" ... padded to width.
std::vector<std::string> numbered_page(int n, int width) {
    // Element 0 stays unused so that page[k] is line k; a page of n lines therefore has n + 1
    // elements.
    std::vector<std::string> page(size_t(n) + 1);
    for (int k = 1; k <= n; ++k) page[size_t(k)] = fit_width("L" + std::to_string(k), size_t(width));
    return page;
}

std::vector<std::string> trimmed(const std::vector<std::string>& page) {
    // Starts at 1 to leave out the unused element 0, and strips the padding, so a blank line
    // compares equal to "" in the expected lists.
    std::vector<std::string> out;
    for (size_t k = 1; k < page.size(); ++k) out.push_back(rtrim(page[k]));
    return out;
}

TEST(PageLines, InsertAndDeleteKeepThePageSize) {
    struct Case {
        const char* name;
        bool insert;
        int line;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Ctrl+N in the middle", true, 2, {"L1", "", "L2", "L3"}},
        {"Ctrl+N on the last line", true, 4, {"L1", "L2", "L3", ""}},
        {"Ctrl+X in the middle", false, 2, {"L1", "L3", "L4", ""}},
        {"Ctrl+X on the last line", false, 4, {"L1", "L2", "L3", ""}},
        {"Ctrl+X on the first line", false, 1, {"L2", "L3", "L4", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> page = numbered_page(4, 10);
        if (c.insert) insert_page_line(page, c.line, 10);
        else delete_page_line(page, c.line, 10);
        EXPECT_EQ(trimmed(page), c.expected) << c.name;
        // trimmed() hides the padding, so the width of each line, the new blank one included, is
        // checked on its own.
        for (size_t k = 1; k < page.size(); ++k) EXPECT_EQ(page[k].size(), 10u) << c.name << " line " << k;
    }
}

TEST(SearchReplace, EveryFindOnTheLineWithoutRescanningInsertedText) {
    struct Case {
        std::string line, search, replacement, expected;
        int width;
    };
    // The search text is given in upper case and matches either case in the line. Replacing "ab"
    // by "abab" must end after one find although the new text contains the search text again.
    // Results are cut at the width: "abcdef" becomes "abXYZXYZef", of which 6 characters remain.
    // The ß stays one character in upper case, so "STRASSE" is no match.
    const Case cases[] = {
        {std::string(66, 'A'), "A", "AA", std::string(66, 'A'), 66},
        {"ab", "AB", "abab", "abab", 66},
        {"Straße, STRAßE und straße"_cp, to_upper("Straße"_cp), "Weg", "Weg, Weg und Weg", 66},
        {"STRASSE bleibt", to_upper("Straße"_cp), "Weg", "STRASSE bleibt", 66},
        {"Äpfel und äpfel"_cp, to_upper("ä"_cp), "o", "opfel und opfel", 66},
        {"eins zwei eins", "EINS", "3", "3 zwei 3", 66},
        {"abcdef", "CD", "XYZXYZ", "abXYZX", 6},
        {"nichts hier", "XYZ", "Q", "nichts hier", 66},
    };
    for (const Case& c : cases) {
        std::string got = replace_in_line(c.line, c.search, c.replacement, c.width);
        EXPECT_EQ(rtrim(got), c.expected) << c.line << " / " << c.search;
        // The result is padded to the full width even when the text got shorter, which rtrim above
        // would hide.
        EXPECT_EQ(got.size(), size_t(c.width)) << c.line;
    }
}

TEST(DocumentPages, InsertAndDeleteMoveWholePages) {
    const int lpp = 2, pages = 4;
    auto doc_of = [] {
        std::vector<std::string> doc(lpp * pages + 1);
        for (int i = 1; i <= lpp * pages; ++i) doc[size_t(i)] = "p" + std::to_string((i - 1) / lpp + 1);
        return doc;
    };
    struct Case {
        const char* name;
        bool insert;
        int page;
        std::vector<std::string> expected;  // lines 1..8
    };
    const Case cases[] = {
        {"insert before page 2", true, 2, {"p1", "p1", "", "", "p2", "p2", "p3", "p3"}},
        {"insert on the last page", true, 4, {"p1", "p1", "p2", "p2", "p3", "p3", "", ""}},
        {"delete page 2", false, 2, {"p1", "p1", "p3", "p3", "p4", "p4", "", ""}},
        {"delete the last page", false, 4, {"p1", "p1", "p2", "p2", "p3", "p3", "", ""}},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, since both operations change it in place.
        std::vector<std::string> doc = doc_of();
        if (c.insert) insert_document_page(doc, c.page, lpp, pages);
        else delete_document_page(doc, c.page, lpp, pages);
        EXPECT_EQ(std::vector<std::string>(doc.begin() + 1, doc.end()), c.expected) << c.name;
    }
}

TEST(CtrlPgDn, PageOfTheLastText) {
    struct Case {
        const char* name;
        int last_line;  // 0: empty chapter
        int lines_per_page;
        int expected;
    };
    const Case cases[] = {
        {"line 43 of 42-line pages", 43, 42, 2},
        {"line 42 of 42-line pages", 42, 42, 1},
        {"empty chapter", 0, 42, 1},
        {"line 1", 1, 15, 1},
        {"line 270 of 15-line pages", 270, 15, 18},
    };
    for (const Case& c : cases) {
        std::vector<std::string> doc(size_t(18 * c.lines_per_page) + 1);
        if (c.last_line) doc[size_t(c.last_line)] = "Text";
        PageEditor ed;
        ed.document = &doc;
        ed.page_count = 18;
        ed.lines_per_page = c.lines_per_page;
        ed.current_page = 1;
        // Called once the document, the geometry and the current page are set, because it fills
        // the page buffer from them.
        load_page(ed);
        EXPECT_EQ(last_text_page(ed), c.expected) << c.name;
    }
}

TEST(CtrlPgDn, TheShownPageCountsWithWhatTheScreenShows) {
    std::vector<std::string> doc(18 * 15 + 1);
    // Two pages of 15 lines come before it, so index 31 is the first line of page 3.
    doc[2 * 15 + 1] = "alt";  // page 3, erased on screen below
    PageEditor ed;
    ed.document = &doc;
    ed.page_count = 18;
    ed.lines_per_page = 15;
    ed.current_page = 3;
    load_page(ed);
    // Only the buffer is blanked and the document still holds "alt"; the answer 1 shows that the
    // buffer counts for the current page.
    ed.page_buffer[1] = std::string(66, ' ');
    EXPECT_EQ(last_text_page(ed), 1);
    ed.page_buffer[3] = fit_width("neu", 66);
    EXPECT_EQ(last_text_page(ed), 3);
}

TEST_F(CommandsTest, BlockReadOfThreeLinesReplacesOnlyThem) {
    // The third line is 70 characters long, so it also shows the cut to the page width of 66.
    put("PAX.ABL", "eins\r\nzwei\r\n" + std::string(70, 'z') + "\r\n");
    std::vector<std::string> page = numbered_page(15, 66);
    read_block_into_page(page, 66);
    EXPECT_EQ(rtrim(page[1]), "eins");
    EXPECT_EQ(rtrim(page[2]), "zwei");
    EXPECT_EQ(page[3], std::string(66, 'z'));
    EXPECT_EQ(rtrim(page[4]), "L4");
    EXPECT_EQ(rtrim(page[15]), "L15");
    for (size_t k = 1; k < page.size(); ++k) EXPECT_EQ(page[k].size(), 66u) << k;
}

TEST_F(CommandsTest, BlockWriteOfAnEmptyPageDeletesTheFileAndReadThenChangesNothing) {
    std::vector<std::string> page = numbered_page(3, 66);
    write_page_to_block(page);
    EXPECT_EQ(get("PAX.ABL"), "L1\r\nL2\r\nL3\r\n");

    // The unused element 0 and three lines of blanks: a page of spaces counts as empty.
    std::vector<std::string> empty(4, std::string(66, ' '));
    write_page_to_block(empty);
    EXPECT_FALSE(exists("PAX.ABL"));
    // The page still holds L1 to L3, so a read that blanked lines when the file is missing would
    // show here.
    read_block_into_page(page, 66);
    EXPECT_EQ(trimmed(page), (std::vector<std::string>{"L1", "L2", "L3"}));
}

}  // namespace
