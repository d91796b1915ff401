// The chapter menu: opening a chapter, the remembered chapter, renaming,
// F2, and the 50-line mode.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "base/open_work.h"
#include "editor/editor.h"
#include "editor/editor_fixture.h"
#include "notebook/files.h"
#include "notebook/notebook.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "toolkit_cleanup.h"

namespace {

class ChapterMenuTest : public EditorTest {
protected:
    void run_menu() {
        OutputProfile p = notebook_profile();
        run_notebook_menu("C:\\AT", 0x19, 0x1F, 0x1B, p);
    }
};

Key letter(char c) { return Key{uint8_t(c), letter_scan(c)}; }

TEST(ChapterMenuItems, HotKeysOneToNineAndAToF) {
    std::vector<std::string> titles(16);
    titles[1] = "Eins";
    titles[10] = "Zehn";
    std::string items = chapter_menu_items(titles);
    EXPECT_EQ(items.substr(0, 16), "<1 >1. Eins<2 >2");
    EXPECT_NE(items.find("<9 >9. <A >A. Zehn<B >B. "), std::string::npos) << items;
    EXPECT_NE(items.find("<F >F. <- ><K >Kapitelbezeichnungen ändern<Q >Quit"_cp), std::string::npos) << items;
}

TEST_F(ChapterMenuTest, ChapterThreeGetsALineAndIsRemembered) {
    headless_push_key(letter('3'));
    headless_type("Zeile");
    headless_push_key(keys::esc);  // leaves the editor
    headless_push_key(keys::esc);  // leaves the menu
    run_menu();
    EXPECT_EQ(get("AT.N3"), "Zeile\r\n");
    EXPECT_EQ(file_lines("AT.N0").at(0), " 3");
    EXPECT_EQ(screen_rows(), 25);
}

TEST_F(ChapterMenuTest, TheBarOnAChapterWhenLeavingIsRemembered) {
    for (Key leave : {keys::esc, keys::left, keys::right}) {
        put("AT.N0", " 3\r\nDrei\r\n");
        for (int i = 0; i < 9; ++i) headless_push_key(keys::down);  // from chapter 3 to 12
        headless_push_key(leave);
        run_menu();
        EXPECT_EQ(file_lines("AT.N0").at(0), " 12") << int(leave.scan);
        EXPECT_EQ(file_lines("AT.N0").at(1), "Drei") << int(leave.scan);
    }
}

TEST_F(ChapterMenuTest, ChapterAIsFileTen) {
    headless_push_key(letter('a'));
    headless_type("zehn");
    headless_push_key(keys::esc);
    headless_push_key(keys::esc);
    run_menu();
    EXPECT_EQ(get("AT.N10"), "zehn\r\n");
}

TEST_F(ChapterMenuTest, RenamingWrapsFromFifteenToOneAndBack) {
    put("AT.N0", " 0\r\nalt\r\n");
    headless_push_key(letter('k'));
    headless_push_key(keys::up);  // title 1 -> 15
    headless_type("Letztes");
    headless_push_key(keys::down);  // 15 -> 1
    headless_type("Neu ");
    headless_push_key(keys::esc);  // ends renaming
    headless_push_key(keys::esc);  // leaves the menu
    run_menu();
    std::vector<std::string> lines = file_lines("AT.N0");
    ASSERT_EQ(lines.size(), 16u) << get("AT.N0");
    EXPECT_EQ(lines[1], "Neu alt");
    EXPECT_EQ(lines[15], "Letztes");
}

// "K" typed with Shift has the code of Left (75); only the key Left leaves.
TEST_F(ChapterMenuTest, UpperCaseHotKeyKRenamesInsteadOfLeaving) {
    headless_push_key(Key{'K', letter_scan('K')});
    headless_type("Gross");
    headless_push_key(keys::esc);  // ends renaming
    headless_push_key(keys::esc);  // leaves the menu
    run_menu();
    EXPECT_EQ(file_lines("AT.N0").at(1), "Gross");
}

// A chapter opened from the menu has the notebook's output menu on Alt+D.
TEST_F(ChapterMenuTest, AltDInAChapterOpensTheOutputMenu) {
    headless_push_key(letter('2'));
    headless_push_key(alt_key('D'));
    EXPECT_THROW(run_menu(), HeadlessScriptExhausted);
    EXPECT_NE(headless_dump().find(" DatenAusgabe "), std::string::npos) << headless_dump();
}

// The cell on the menu's lower frame, under Quit, ends renaming like Esc.
TEST_F(ChapterMenuTest, TheMouseCellEndsRenaming) {
    headless_push_key(letter('k'));
    headless_type("Per Maus");
    headless_push_click(3 + 19, 36 + 2);
    headless_push_key(keys::esc);  // leaves the menu
    run_menu();
    EXPECT_EQ(file_lines("AT.N0").at(1), "Per Maus");
    EXPECT_EQ(zone_count(), 0);
}

TEST_F(ChapterMenuTest, RenamedTitlesShowAtOnce) {
    headless_push_key(letter('k'));
    headless_type("Reisen");
    headless_push_key(keys::esc);
    try {
        run_menu();
    } catch (const HeadlessScriptExhausted&) {}
    EXPECT_NE(headless_dump().find("1. Reisen"), std::string::npos) << headless_dump();
}

TEST_F(ChapterMenuTest, OddTitlesFileOpensTheMenu) {
    std::string bytes = " 2\r\n" + std::string(3000, 'T') + "\r\n";
    for (int i = 0; i < 300; ++i) bytes += char(i % 256);
    put("AT.N0", bytes);
    headless_push_key(letter('k'));
    headless_push_key(keys::esc);  // renaming
    headless_push_key(keys::esc);  // the menu
    run_menu();
    std::vector<std::string> lines = file_lines("AT.N0");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], " 2");
    EXPECT_EQ(lines[1], std::string(24, 'T'));  // cut to the field once it was edited
}

TEST_F(ChapterMenuTest, F2LeavesAndPassesItOn) {
    headless_push_key(keys::f2);
    run_menu();
    EXPECT_EQ(read_key(), (Key{'<', 0}));
    EXPECT_TRUE(exists("AT.N0"));
}

TEST_F(ChapterMenuTest, FiftyRowTerminalEditsFortyTwoLinePages) {
    headless_reset(50);
    toolkit_open();
    headless_push_key(letter('3'));
    headless_type("oben");
    try {
        run_menu();
    } catch (const HeadlessScriptExhausted&) {}
    EXPECT_EQ(screen_rows(), 50);
    EXPECT_EQ(row_text(3, 8, 4), "oben");
}

// The bar is brought to the remembered chapter by queued keys; keys the
// user typed ahead still come after them, every one.
TEST_F(ChapterMenuTest, KeysTypedAheadOfTheMenuAllArrive) {
    put("AT.N0", " 12\r\n");
    const std::string line = "mehr als fuenfzehn Tasten im Voraus";
    for (Key k : {keys::enter}) headless_push_typeahead(k);
    for (unsigned char c : line) headless_push_typeahead(Key{c, letter_scan(char(c))});
    headless_push_key(keys::esc);  // leaves the editor
    headless_push_key(keys::esc);  // leaves the menu
    run_menu();
    EXPECT_EQ(get("AT.N12"), line + "\r\n");
}

// Item marks typed into a title must not shift the menu's items: the hot
// keys still open their chapters and Quit still leaves.
TEST_F(ChapterMenuTest, ItemMarksInATitleKeepTheMenuInOrder) {
    put("AT.N0", " 0\r\na<b>c\r\n<<\r\n>\r\n");
    headless_push_key(letter('4'));
    headless_type("vier");
    headless_push_key(keys::esc);    // leaves the editor
    headless_push_key(letter('q'));  // Quit
    run_menu();
    EXPECT_EQ(get("AT.N4"), "vier\r\n");
    std::vector<std::string> lines = file_lines("AT.N0");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], " 4");
    EXPECT_EQ(lines[1], "a<b>c");  // the file keeps the titles as typed
    EXPECT_EQ(lines[2], "<<");
    EXPECT_EQ(headless_pending(), 0u);
}

TEST_F(ChapterMenuTest, FailedTitlesSaveShowsTheErrorBox) {
    dos_inject_write_fault(28);
    headless_push_key(letter('k'));
    headless_type("Reisen");
    headless_push_key(keys::esc);                       // ends renaming
    headless_push_key(keys::esc);                       // leaves the menu
    EXPECT_THROW(run_menu(), HeadlessScriptExhausted);  // waits in the box
    dos_inject_write_fault(0);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\AT.N0"), std::string::npos) << screen;
    EXPECT_FALSE(exists("AT.N0"));
}

// Renamed titles the file does not take: the first failure keeps the menu
// open, so that room can be made; a second one puts them into a rescue file
// named in the box and the menu closes. Titles left as they were only tell.
TEST_F(ChapterMenuTest, FailedTitlesSaveKeepsTheMenuThenRescues) {
    struct Case {
        const char* name;
        int failing_writes;
        bool rename;
        std::vector<Key> after_leaving;  // boxes and the menu again
        std::string titles_file;         // AT.N0 afterwards
        bool rescued;
    };
    const Case cases[] = {
        {"room made after the first box", 1, true, {keys::esc, keys::esc}, " 1\r\nReisen alt\r\n", false},
        {"failed twice", 2, true, {keys::esc, keys::esc, keys::esc}, " 1\r\nalt\r\n", true},
        {"unchanged titles close after the box", 1, false, {keys::esc}, " 1\r\nalt\r\n", false},
    };
    for (const Case& c : cases) {
        put("AT.N0", " 1\r\nalt\r\n");
        std::filesystem::remove_all(root + "/user/.local/state");
        dos_inject_write_fault(28, c.failing_writes);
        if (c.rename) {
            headless_push_key(letter('k'));
            headless_type("Reisen ");
            headless_push_key(keys::esc);  // ends renaming
        }
        headless_push_key(keys::esc);  // leaves the menu
        headless_push_keys(c.after_leaving);
        run_menu();
        dos_inject_write_fault(0);
        EXPECT_EQ(get("AT.N0"), c.titles_file) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
        EXPECT_EQ(window_depth(), 0) << c.name;
        std::vector<std::string> files = listing(root + "/user/.local/state/gedan");
        ASSERT_EQ(files.size(), c.rescued ? 1u : 0u) << c.name;
        if (c.rescued) {
            EXPECT_EQ(files[0].rfind("AT.N0-", 0), 0u) << files[0];
            EXPECT_EQ(TempHome::get(root + "/user/.local/state/gedan/" + files[0]), " 1\r\nReisen alt\r\n") << c.name;
        }
    }
}

// F1 shows the notebook's help topic and the menu comes back after it.
TEST_F(ChapterMenuTest, F1ShowsTheNotebookHelpAndTheMenuGoesOn) {
    headless_push_key(keys::f1);
    EXPECT_THROW(run_menu(), HeadlessScriptExhausted);  // waits in the help
    EXPECT_NE(headless_dump().find("Das Notizbuch hat 15 Kapitel"), std::string::npos) << headless_dump();
    close_everything_open();

    for (Key k : {keys::f1, keys::esc, letter('q')}) headless_push_key(k);
    run_menu();
    EXPECT_EQ(headless_pending(), 0u);
}

// A hang-up or SIGTERM unwinds the program to its top, which saves the
// open work; here the test is the top and notes the rescue files.
std::vector<std::string> rescued;

class ChapterMenuHangUp : public ChapterMenuTest {
protected:
    void SetUp() override {
        ChapterMenuTest::SetUp();
        rescued.clear();
    }
    void TearDown() override {
        dos_inject_write_fault(0);
        ChapterMenuTest::TearDown();
    }
    // Runs the menu on the script, the terminal going away after it.
    void hang_up_after(void (*script)()) {
        script();
        InputEvent gone;
        gone.kind = InputEvent::closed;
        headless_push_event(gone);
        EXPECT_THROW(run_menu(), ProgramEnding);
        rescued = save_open_work();
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

struct TitlesHangUp {
    const char* name;
    const char* titles_before;  // AT.N0 at the start, nullptr: none
    void (*script)();           // the keys up to the hang-up
    const char* titles_after;   // AT.N0 then, nullptr: none
};

// LF line ends in a file kept show that it was not rewritten.
const TitlesHangUp kTitlesHangUps[] = {
    {"RenamedAndBackInTheMenu", nullptr,
     +[] {
         headless_push_key(letter('k'));
         headless_type("Reisen");
         headless_push_key(keys::esc);
     },
     " 0\r\nReisen\r\n"},
    {"HalfWayThroughATitle", " 0\r\nalt\r\n",
     +[] {
         headless_push_key(letter('k'));
         headless_push_key(keys::down);
         headless_type("Zwe");
     },
     " 0\r\nalt\r\nZwe\r\n"},
    {"RenamedThenInAChapter", nullptr,
     +[] {
         headless_push_key(letter('k'));
         headless_type("Reisen");
         headless_push_key(keys::esc);
         headless_push_key(letter('2'));
         headless_type("zwei");
     },
     " 2\r\nReisen\r\n"},
    {"MenuOnlyLookedAt", " 3\nDrei\n", +[] {}, " 3\nDrei\n"},
    {"FieldOpenedNothingTyped", " 3\nDrei\n",
     +[] {
         headless_push_key(letter('k'));
         headless_push_key(keys::down);
     },
     " 3\nDrei\n"},
    {"NothingAndNoFile", nullptr, +[] { headless_push_key(letter('k')); }, nullptr},
};

TEST_F(ChapterMenuHangUp, TitlesAreSavedAsLeavingWouldWhenTheyChanged) {
    for (const TitlesHangUp& c : kTitlesHangUps) {
        std::filesystem::remove(host("AT.N0"));
        if (c.titles_before) put("AT.N0", c.titles_before);
        hang_up_after(c.script);
        if (c.titles_after) {
            EXPECT_EQ(get("AT.N0"), c.titles_after) << c.name;
        } else {
            EXPECT_FALSE(exists("AT.N0")) << c.name;
        }
        EXPECT_TRUE(rescued.empty()) << c.name;
        close_everything_open();
        flush_keyboard();
        headless_reset();
        toolkit_open();
    }
    EXPECT_EQ(get("AT.N2"), "zwei\r\n") << "the chapter open at the hang-up";
}

// Both writes failing: the chapter's text and the titles each go to a
// rescue file, the chapter first, and the old titles stay as they were.
TEST_F(ChapterMenuHangUp, FailedWritesGoToRescueFiles) {
    put("AT.N0", " 0\r\nalt\r\n");
    dos_inject_write_fault(ENOSPC, 2);
    hang_up_after(+[] {
        headless_push_key(letter('k'));
        headless_push_key(keys::down);
        headless_type("Reisen");
        headless_push_key(keys::esc);
        headless_push_key(letter('2'));
        headless_type("zwei");
    });
    EXPECT_EQ(get("AT.N0"), " 0\r\nalt\r\n");
    EXPECT_FALSE(exists("AT.N2"));
    ASSERT_EQ(rescued.size(), 2u);
    const std::string dir = root + "/user/.local/state/gedan/";
    EXPECT_EQ(rescued[0].rfind(dir + "AT.N2-", 0), 0u) << rescued[0];
    EXPECT_EQ(rescued[1].rfind(dir + "AT.N0-", 0), 0u) << rescued[1];
    EXPECT_EQ(slurp(rescued[0]), "zwei\r\n");
    EXPECT_EQ(slurp(rescued[1]), " 2\r\nalt\r\nReisen\r\n");
}

}  // namespace
