// The memo pad: its line preparation, stamp, basket and printing, and the
// scripted menu.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "memo/memo.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "print/profile.h"
#include "toolkit_cleanup.h"
#include "ui/text.h"

namespace {

using MemoTest = EditorTest;

OutputProfile memo_profile(int mode) {
    OutputProfile p = output_profile(Settings{}, "Memo", 2);
    p.memo_mode = int16_t(mode);
    p.memo_start_up = int16_t(mode == 0 ? -1 : 0);
    return p;
}

const std::string kMemo = "C:\\AT.NRT";

TEST(MemoLines, BlankLinesBecomeOneBlankAndMarksGoFromTheMenu) {
    struct Case {
        std::vector<std::string> text;  // lines 1..
        int last;
        std::string menu_tail;  // items after the separator
    };
    const std::string d = std::string("<") + char(27) + "x>";
    const Case cases[] = {
        {{}, 0, ""},
        {{"   ", "", "  "}, 0, ""},
        {{"eins", "", "<drei>"}, 3, d + "eins" + d + " " + d + "drei"},
        {{"", "  a<b>c"}, 2, d + " " + d + "  abc"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> memo(18);
        for (size_t i = 0; i < c.text.size(); ++i) memo[i + 1] = c.text[i];
        memo[16] = "03-05-2026";
        int last = prepare_memo_lines(memo);
        EXPECT_EQ(last, c.last) << c.menu_tail;
        strip_item_marks(memo, last);
        std::string items = memo_menu_items(memo, last);
        std::string head = "<Q >Quit<A >Aendern<D >Drucken<P >Memo ► Papierkorb"_cp;
        EXPECT_EQ(items, head + (last ? "<- >" + c.menu_tail : "")) << c.menu_tail;
    }
}

TEST_F(MemoTest, StampWritesSeventeenLinesWithDateAndTime) {
    std::vector<std::string> memo(18);
    memo[1] = "Äpfel"_cp;
    prepare_memo_lines(memo);
    stamp_and_save_memo(memo, kMemo);
    std::vector<std::string> lines = file_lines("AT.NRT");
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0],
              "\x8E"
              "pfel");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[15], "03-05-2026");
    EXPECT_EQ(lines[16], "14:07:09");
}

TEST_F(MemoTest, BasketDeletesTheFile) {
    put("AT.NRT", "Notiz\r\n");
    std::vector<std::string> memo(18);
    memo[1] = "Notiz";
    empty_memo(memo, kMemo);
    EXPECT_FALSE(exists("AT.NRT"));
    EXPECT_EQ(prepare_memo_lines(memo), 0);
}

TEST_F(MemoTest, PrintingThreeLinesPrintsTheDateAndExactlyThem) {
    std::vector<std::string> memo(18);
    memo[1] = "die erste Zeile";
    memo[2] = "zweite";
    memo[3] = "dritte";
    memo[5] = "nicht";  // beyond the count the caller gives
    print_memo(memo, 3, memo_profile(-1));
    std::string out = printed();
    EXPECT_NE(out.find("05.03.2026"), std::string::npos) << out;
    EXPECT_NE(out.find("dritte"), std::string::npos) << out;
    EXPECT_EQ(out.find("nicht"), std::string::npos) << out;
}

// --- the scripted memo --------------------------------------------------------

TEST_F(MemoTest, StartUpWithAnEmptyMemoShowsNothing) {
    std::string blank_memo;
    for (int i = 1; i <= 15; ++i) blank_memo += "  \r\n";
    put("AT.NRT", blank_memo + "03-01-2026\r\n10:00:00\r\n");
    std::string before = headless_dump();
    OutputProfile p = memo_profile(0);
    memo_pad(kMemo, p);  // no keys: any wait would end the test
    EXPECT_EQ(headless_dump(), before);
}

TEST_F(MemoTest, MenuModeWithAnEmptyMemoOpensTheEditorAtOnce) {
    OutputProfile p = memo_profile(-1);
    EXPECT_THROW(memo_pad(kMemo, p), HeadlessScriptExhausted);  // waits in the editor
    EXPECT_NE(headless_row_utf8(3).find(" Memo aendern "), std::string::npos) << headless_dump();
}

TEST_F(MemoTest, LeavingTheEditorWithTheMemoStillEmptyLeavesTheMemo) {
    headless_push_key(keys::esc);
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    std::vector<std::string> lines = file_lines("AT.NRT");
    EXPECT_TRUE(lines.empty() || rtrim(lines[0]).empty());
}

TEST_F(MemoTest, TypedLinesAreSavedWithTheStamp) {
    headless_type("Äpfel"_cp);
    headless_push_key(keys::down);
    headless_type("Birnen");
    headless_push_key(keys::esc);  // leaves the editor
    headless_push_key(keys::esc);  // leaves the menu
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    std::vector<std::string> lines = file_lines("AT.NRT");
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0],
              "\x8E"
              "pfel");
    EXPECT_EQ(lines[1], "Birnen");
    EXPECT_EQ(lines[16], "14:07:09");
}

// The menu shows "a<b>" as "ab", but renewing the stamp must not take the
// marks out of the user's text.
TEST_F(MemoTest, StartUpShowingRenewsTheStampKeepingTheMarks) {
    put("AT.NRT",
        "a<b>\r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n01-01-2020\r\n09:00:00\r\n");
    headless_push_key(keys::esc);
    OutputProfile p = memo_profile(0);
    memo_pad(kMemo, p);
    std::vector<std::string> lines = file_lines("AT.NRT");
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "a<b>");
    EXPECT_EQ(lines[15], "03-05-2026");
}

// "Drucken" from the menu prints the lines as the menu shows them, without
// "<" and ">", and leaves the file as the user wrote it.
TEST_F(MemoTest, PrintingFromTheMenuDropsTheMarksButNotFromTheFile) {
    put("AT.NRT", "x<y>z Zeile\r\n");
    headless_push_keys({Key{'d', 32}, keys::esc});
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    std::string out = printed();
    EXPECT_NE(out.find("xyz Zeile"), std::string::npos) << out;
    EXPECT_EQ(file_lines("AT.NRT").at(0), "x<y>z Zeile");
}

TEST_F(MemoTest, BasketAnsweredNoKeepsTheMemo) {
    put("AT.NRT", "Notiz\r\n");
    for (Key k : {Key{'p', letter_scan('p')}, Key{'n', letter_scan('n')}, keys::esc}) headless_push_key(k);
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    EXPECT_EQ(file_lines("AT.NRT").at(0), "Notiz");
}

TEST_F(MemoTest, BasketAnsweredYesEmptiesAndOpensTheEditor) {
    put("AT.NRT", "Notiz\r\n");
    for (Key k : {Key{'p', letter_scan('p')}, Key{'j', letter_scan('j')}, keys::esc}) headless_push_key(k);
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    EXPECT_EQ(headless_pending(), 0u);
    if (exists("AT.NRT")) {
        EXPECT_EQ(file_lines("AT.NRT").at(0), " ");  // only the stamp of the empty memo
    }
}

TEST_F(MemoTest, F2LeavesAndPassesItToTheBar) {
    put("AT.NRT", "Notiz\r\n");
    headless_push_key(keys::f2);
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    EXPECT_EQ(read_key(), (Key{'<', 0}));
}

// Keys typed before the memo opens its editor all reach the memo, however
// many there are.
TEST_F(MemoTest, KeysTypedAheadOfTheEditorAllArrive) {
    const std::string line = "zwanzig Zeichen lang, und noch mehr";
    for (unsigned char c : line) headless_push_typeahead(Key{c, letter_scan(char(c))});
    headless_push_key(keys::esc);  // leaves the editor
    headless_push_key(keys::esc);  // leaves the menu
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    EXPECT_EQ(file_lines("AT.NRT").at(0), line);
}

// A write after editing that fails is told in the error box naming the
// memo file, once per failure; the editor stays until the text is saved or,
// after a second failure, rescued, and nothing is stamped after that.
TEST_F(MemoTest, FailedWriteAfterEditingIsShownOnce) {
    struct Case {
        const char* name;
        int failing_writes;
        std::vector<Key> keys;  // after the text: leaving the editor and the boxes
        bool saved;
    };
    const Case cases[] = {
        {"the editor's save fails, then works", 1, {keys::esc, keys::esc, keys::esc}, true},
        {"the editor's save fails twice", 2, {keys::esc, keys::esc, keys::esc, keys::esc}, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(host("AT.NRT"));
        dos_inject_write_fault(28, c.failing_writes);
        headless_type("Notiz");
        headless_push_keys(c.keys);
        OutputProfile p = memo_profile(-1);
        EXPECT_THROW(memo_pad(kMemo, p), HeadlessScriptExhausted) << c.name;  // waits in the memo menu
        std::string screen = headless_dump();
        EXPECT_NE(screen.find("Notiz"), std::string::npos) << c.name << "\n" << screen;
        close_everything_open();
        dos_inject_write_fault(0);
        EXPECT_EQ(exists("AT.NRT"), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(file_lines("AT.NRT").at(0), "Notiz") << c.name;
        }
    }
}

// Odd memo files open the menu and leave it without harm.
TEST_F(MemoTest, OddMemoFilesOpenTheMenu) {
    std::string binary;
    for (int i = 0; i < 600; ++i) binary += char(i % 256);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a line of 3000 characters", std::string(3000, 'w') + "\r\n"},
        {"lone line feeds", "eins\nzwei\n"},
        {"binary bytes", binary},
        {"only item marks", "<<>>\r\nText\r\n"},
    };
    for (const Case& c : cases) {
        put("AT.NRT", c.bytes);
        headless_push_key(keys::esc);
        OutputProfile p = memo_profile(-1);
        memo_pad(kMemo, p);
        EXPECT_EQ(menu_depth(), 0) << c.name;
        EXPECT_EQ(window_depth(), 0) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
    }
}

// F1 shows the memo's help topic and the menu comes back after it.
TEST_F(MemoTest, F1ShowsTheMemoHelpAndTheMenuGoesOn) {
    put("AT.NRT", "Notiz\r\n");
    headless_push_key(keys::f1);
    OutputProfile p = memo_profile(-1);
    EXPECT_THROW(memo_pad(kMemo, p), HeadlessScriptExhausted);  // waits in the help
    EXPECT_NE(headless_dump().find("Das Memo ist ein Notizzettel"), std::string::npos) << headless_dump();
    close_everything_open();

    for (Key k : {keys::f1, keys::esc, keys::esc}) headless_push_key(k);
    memo_pad(kMemo, p);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(file_lines("AT.NRT").at(0), "Notiz");
}

// The menu shows the line without its marks, the editor reloads the file
// and keeps them.
TEST_F(MemoTest, TheEditorKeepsTheMarksTheMenuDrops) {
    put("AT.NRT", "a<b>\r\n");
    for (Key k : {Key{'a', letter_scan('a')}, keys::esc, keys::esc}) headless_push_key(k);
    OutputProfile p = memo_profile(-1);
    memo_pad(kMemo, p);
    EXPECT_EQ(file_lines("AT.NRT").at(0), "a<b>");
}

}  // namespace

namespace {

std::string numbered_lines(int from, int to) {
    std::string bytes;
    for (int i = from; i <= to; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    return bytes;
}

std::string blank_lines(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += " \r\n";
    return bytes;
}

const std::string kStamp = "03-05-2026\r\n14:07:09\r\n";

// A memo written by hand keeps every line: lines 1-15, then the stamp,
// then what stood on lines 16 on, then the bytes after a ^Z; a second start
// only renews the stamp. The same after the editor.
TEST_F(MemoTest, StartAndLeaveKeepAHandMadeMemo) {
    const std::string after_eof =
        "\x1a"
        "danach\r\n\x01\xff";
    struct Case {
        const char* name;
        std::string file;
        std::vector<Key> keys;
        std::string expected;
    };
    const Case cases[] = {
        {"twenty lines, start and leave",
         numbered_lines(1, 20),
         {keys::esc},
         numbered_lines(1, 15) + kStamp + numbered_lines(16, 20)},
        {"twenty lines and a ^Z",
         numbered_lines(1, 20) + after_eof,
         {keys::esc},
         numbered_lines(1, 15) + kStamp + numbered_lines(16, 20) + after_eof},
        {"five lines and a ^Z",
         numbered_lines(1, 5) + after_eof,
         {keys::esc},
         numbered_lines(1, 5) + blank_lines(10) + kStamp + after_eof},
        {"a stamp already there stays where it is",
         numbered_lines(1, 15) + "01-02-2020\r\n10:00:00\r\n" + numbered_lines(18, 19),
         {keys::esc},
         numbered_lines(1, 15) + kStamp + numbered_lines(18, 19)},
        // Longer than the memo keeps of a line: the stamp would cut it, so
        // the file stays as it is.
        {"a line of 2 MB among the first fifteen",
         numbered_lines(1, 2) + std::string(2 << 20, 'x') + "\r\n" + numbered_lines(4, 20),
         {keys::esc},
         numbered_lines(1, 2) + std::string(2 << 20, 'x') + "\r\n" + numbered_lines(4, 20)},
        {"64 MB of zero bytes without a line end",
         std::string(64 << 20, '\0'),
         {keys::esc},
         std::string(64 << 20, '\0')},
        {"twenty lines through the editor",
         numbered_lines(1, 20) + after_eof,
         {Key{'a', letter_scan('a')}, Key{'X', letter_scan('x')}, keys::esc, keys::esc},
         "X" + numbered_lines(1, 15) + kStamp + numbered_lines(16, 20) + after_eof},
    };
    for (const Case& c : cases) {
        put("AT.NRT", c.file);
        headless_push_keys(c.keys);
        OutputProfile p = memo_profile(0);
        memo_pad(kMemo, p);
        EXPECT_EQ(get("AT.NRT"), c.expected) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
        headless_push_key(keys::esc);
        memo_pad(kMemo, p);
        EXPECT_EQ(get("AT.NRT"), c.expected) << c.name << ": the second start moves nothing";
    }
}

TEST(MemoStamp, OnlyADateAndATimeAreTheStamp) {
    EXPECT_TRUE(memo_stamp_lines("03-05-2026", "14:07:09"));
    EXPECT_TRUE(memo_stamp_lines("", ""));
    EXPECT_TRUE(memo_stamp_lines("03-05-2026", " "));
    EXPECT_FALSE(memo_stamp_lines("Zeile 16", "14:07:09"));
    EXPECT_FALSE(memo_stamp_lines("03-05-2026", "Zeile 17"));
    EXPECT_FALSE(memo_stamp_lines("03.05.2026", ""));
}

// The basket on a memo that cannot be deleted tells so and keeps the memo;
// no editor opens on an empty memo.
TEST_F(MemoTest, BasketOnAReadOnlyMemoShowsTheBox) {
    put("AT.NRT", "Notiz\r\n");
    chmod(host("AT.NRT").c_str(), 0444);
    int result = as_ordinary_user([&] {
        for (Key k : {Key{'p', letter_scan('p')}, Key{'j', letter_scan('j')}}) headless_push_key(k);
        OutputProfile p = memo_profile(-1);
        try {
            memo_pad(kMemo, p);
        } catch (const HeadlessScriptExhausted&) {}
        std::string screen = headless_dump();
        bool box = screen.find(" FEHLER ") != std::string::npos && screen.find("C:\\AT.NRT") != std::string::npos;
        bool editor = screen.find("Memo aendern") != std::string::npos;
        return (box ? 1 : 0) | (editor ? 2 : 0);
    });
    EXPECT_EQ(result, 1) << "the box, and no editor";
    EXPECT_EQ(get("AT.NRT"), "Notiz\r\n");
}

}  // namespace
