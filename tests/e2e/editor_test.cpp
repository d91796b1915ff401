// The memo and the notebook in the real program under tmux: what the page
// editor writes, and where it stands on 25 and 50 rows.
#include <chrono>
#include <string>
#include <thread>

#include "platform/text/cp437.h"
#include "tmux_support.h"

namespace {

class EditorE2E : public TmuxTest {
protected:
    // The seconds in the fixed time matter, since the memo test looks for the full 10:11:12 in the
    // file.
    TmuxOptions options(int rows = 25) {
        TmuxOptions o;
        o.rows = rows;
        o.env = {{"GEDAN_NOW", "2026-12-22T10:11:12"}};
        return o;
    }

    // The first start asks for the kind of screen; then the main menu waits.
    void start_to_menu(int rows = 25) {
        start(GEDAN_BINARY, options(rows));
        // An absent or empty PAX.INI means a first start, where the question must be answered
        // before other keys are sent. On a later start in the same home it does not appear, and
        // waiting for it would fail.
        if (read_file("PAX.INI").empty()) {
            ASSERT_TRUE(wait_for("MonochromMonitor")) << screen();
            keys({"Enter"});
        }
        leave_card_view();
        ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    }

    // Polls a data file until it holds the text (CP437 bytes).
    std::string wait_for_file(const std::string& name, const std::string& cp437_text) {
        std::string bytes;
        // Writing happens in another process, so the file may lag behind the screen. When the time
        // runs out, the last content read is returned for the caller to compare.
        for (int waited = 0; waited <= 5000; waited += 25) {
            bytes = read_file(name);
            if (bytes.find(cp437_text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return bytes;
    }

    // One Escape ends the program only from the main menu, so a test closes its own windows first.
    void quit_program() {
        keys({"Escape"});
        EXPECT_EQ(wait_exit(), 0) << screen();
    }
};

TEST_F(EditorE2E, MemoIsWrittenInCodePage437AndShownAtTheNextStart) {
    start_to_menu();
    text("m");
    ASSERT_TRUE(wait_for("Memo aendern")) << screen();
    text("Äpfel");
    // Down also returns to the left edge: "Birnen" is expected in the file without leading blanks.
    keys({"Down"});
    text("Birnen");
    ASSERT_TRUE(wait_for("Birnen")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Memo aendern")) << screen();
    // The time is the last line of the file, so once it is found the lines before it are there
    // too.
    std::string bytes = wait_for_file("AT.NRT", "10:11:12");

    std::string expected =
        "\x8E"
        "pfel\r\nBirnen\r\n";
    // The memo is stored at its full 15 lines. Two hold text, and the 13 unused ones are written
    // as a single blank before the date and time.
    for (int i = 3; i <= 15; ++i) expected += " \r\n";
    expected += "12-22-2026\r\n10:11:12\r\n";
    EXPECT_EQ(bytes, expected) << cp437::to_utf8(bytes);

    keys({"Escape"});  // the memo menu
    ASSERT_TRUE(wait_gone("Papierkorb")) << screen();
    quit_program();

    tmux({"kill-session", "-t", "t"});  // the ended program's pane stays until then
    // Started without start_to_menu(), because the memo has to be seen on the screen that comes up
    // by itself, before a key is pressed.
    start(GEDAN_BINARY, options());
    ASSERT_TRUE(wait_for("Papierkorb")) << screen();
    EXPECT_TRUE(wait_for("Äpfel")) << screen();
}

TEST_F(EditorE2E, NotebookChapterThreeIsWrittenAndRemembered) {
    start_to_menu();
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("3");
    // The heading gives the chapter, its title, which is still empty here, then page 1 of 18.
    ASSERT_TRUE(wait_for("3.  / 1 / 18")) << screen();
    EXPECT_NE(row(3).find("3.  / 1 / 18"), std::string::npos) << screen();
    text("Reiseplan");
    ASSERT_TRUE(wait_for("Reiseplan")) << screen();
    EXPECT_NE(row(4).find("Reiseplan"), std::string::npos) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("/ 18")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
    // Unlike the memo, the chapter is stored without its unused lines.
    EXPECT_EQ(wait_for_file("AT.N3", "Reiseplan"), "Reiseplan\r\n");
    // The first line of AT.N0 remembers the chapter opened last.
    EXPECT_EQ(wait_for_file("AT.N0", " 3"), " 3\r\n");
    quit_program();
}

TEST_F(EditorE2E, FiftyRowTerminalShowsTheChapterFromRowThree) {
    write_file("AT.N3", "Auf Zeile drei\r\n");
    start_to_menu(50);
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("3");
    ASSERT_TRUE(wait_for("Auf Zeile drei")) << screen();
    // On 50 rows the heading is on row 2 and the text starts on row 3, one row higher than on the
    // 25 rows of the test before.
    EXPECT_NE(row(3).find("Auf Zeile drei"), std::string::npos) << screen();
    EXPECT_NE(row(2).find("/ 1 / 18"), std::string::npos) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Auf Zeile drei")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
    quit_program();
}

// A word typed on page 7 of chapter 3: --suche --alles finds it while the
// program runs, Alt+W S finds it from page 1, and Ctrl+X then Ctrl+U leaves
// the chapter's file as it was.
TEST_F(EditorE2E, AWordOnPageSevenIsFoundByTheCommandAndByTheEditorAndCtrlUTakesBackADeletion) {
    // After the remembered chapter come the titles in order: chapter 1 is "Briefe", chapter 2 has
    // none and chapter 3 is "Reisen".
    write_file("AT.N0", " 3\r\nBriefe\r\n \r\nReisen\r\n");
    start_to_menu();
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("3");
    ASSERT_TRUE(wait_for("3. Reisen / 1 / 18")) << screen();
    // Six steps from page 1 lead to page 7.
    for (int i = 0; i < 6; ++i) keys({"PageDown"});
    ASSERT_TRUE(wait_for("3. Reisen / 7 / 18")) << screen();
    keys({"Down", "Down"});
    text("Zauberwort");
    ASSERT_TRUE(wait_for("Zauberwort")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("/ 18")) << screen();
    // Kept for the comparison at the end, which needs the file's state from before the deletion.
    const std::string chapter = wait_for_file("AT.N3", "Zauberwort");
    ASSERT_NE(chapter.find("Zauberwort"), std::string::npos);

    // Runs as a separate process beside the open program, so it can only find what leaving the
    // chapter has already written.
    CommandResult found =
        run_command({"/bin/sh", "-c",
                     "GEDAN_HOME='" + home() + "' '" GEDAN_BINARY "' --suche zauberwort --alles; echo \"status $?\""});
    EXPECT_EQ(found.output, "Kapitel 3 »Reisen«, Seite 7\n 3: Zauberwort\nstatus 0\n");

    // The single Escape above closed only the chapter; the list is still open and takes the
    // number.
    text("3");
    ASSERT_TRUE(wait_for("3. Reisen / 1 / 18")) << screen();
    keys({"M-w"});
    text("s");
    ASSERT_TRUE(wait_for("Suchbegriff")) << screen();
    text("zauberwort");
    keys({"Enter"});
    ASSERT_TRUE(wait_for("3. Reisen / 7 / 18")) << screen();
    EXPECT_NE(row(6).find("Zauberwort"), std::string::npos) << screen();
    // Once more: nothing after it, and the notice says so at the editor's top left.
    keys({"M-w"});
    text("s");
    ASSERT_TRUE(wait_for("Suchbegriff")) << screen();
    // Enter alone repeats the search with the term from before.
    keys({"Enter"});
    ASSERT_TRUE(wait_for("Es wurde nichts gefunden!")) << screen();
    EXPECT_NE(row(6).find("Es wurde nichts gefunden!"), std::string::npos) << screen();
    // The notice lies on row 6, the row of the word. It has to go first, or the check after Ctrl+X
    // could take a covered word for a deleted one.
    ASSERT_TRUE(wait_gone("Es wurde nichts gefunden!")) << screen();

    keys({"C-x"});
    ASSERT_TRUE(wait_gone("Zauberwort")) << screen();
    keys({"C-u"});
    ASSERT_TRUE(wait_for("Zauberwort")) << screen();
    EXPECT_NE(row(6).find("Zauberwort"), std::string::npos) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("/ 18")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
    // The chapter was left again after the undo, so this compares the file byte for byte with the
    // one from before the deletion.
    EXPECT_EQ(read_file("AT.N3"), chapter);
    quit_program();
}

}  // namespace
