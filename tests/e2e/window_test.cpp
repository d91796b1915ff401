// The real program in the windows most terminals open: at 80 x 24 every
// screen is usable, the row given up is the one that carries less (the
// shade of row 1 on the desktop, the hint of row 25 under a help line or a
// box title on row 1), and the mouse hits what it shows; at kitty's 71 x 20
// the notice names the size and q ends the program as it was found.
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "tmux_support.h"

namespace {

const std::string kPaxColour = " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";

// The column (1-based) at which text starts in a row of the screen, counted
// in characters; 0 when it is not there.
int column_of(const std::string& utf8_row, const std::string& text) {
    size_t at = utf8_row.find(text);
    if (at == std::string::npos) return 0;
    int col = 1;
    for (size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(utf8_row[i]) & 0xC0) != 0x80) ++col;
    return col;
}

class WindowE2E : public TmuxTest {
protected:
    void start_at(int cols, int rows) {
        TmuxOptions o;
        o.cols = cols;
        o.rows = rows;
        o.env = {{"GEDAN_NOW", "2026-12-24T09:15:00"}, {"GEDAN_PRINTER", "file:" + home() + "/fehlt/DRUCKER.OUT"}};
        start(GEDAN_BINARY, o);
    }
    // A left click on a cell of the window.
    void click(int row, int col) {
        std::string at = std::to_string(col) + ";" + std::to_string(row);
        bytes("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
    }
};

TEST_F(WindowE2E, EveryScreenIsUsableAt80x24) {
    write_file("PAX.INI", kPaxColour);
    write_file("AT.NRT", "Einkaufen\r\n");
    write_file("GEDANKEN.TEL", card_record("01.01.1994", {"Anfang"}) + card_record("02.01.1995", {"Neujahr"}));
    write_file("AT.N1", "Erste Seite\r\n");
    start_at(80, 24);

    // The memo holds text, so it comes first; all shade on rows 1 and 25:
    // the screen from its first row.
    ASSERT_TRUE(wait_for("Memo ► Papierkorb")) << screen();
    EXPECT_NE(row(2).find("╔══════ Memo"), std::string::npos) << screen();
    EXPECT_NE(screen().find("Einkaufen"), std::string::npos) << screen();
    // A print without a printer: the error box alone, at the top.
    text("D");
    ASSERT_TRUE(wait_for(" FEHLER ")) << screen();
    EXPECT_TRUE(wait_for("Ihr Drucker ist nicht bereit!")) << screen();
    EXPECT_EQ(screen().find("OK, es wird gedruckt!"), std::string::npos) << screen();
    keys({"Enter"});
    ASSERT_TRUE(wait_gone(" FEHLER ")) << screen();
    text("Q");

    // The card view on the desktop: its shade row 1 goes, the hint stays.
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    EXPECT_NE(screen().find("Anfang"), std::string::npos) << screen();
    EXPECT_NE(row(1).find("┌────"), std::string::npos) << screen();
    EXPECT_NE(row(2).find("DENKWERKZEUG"), std::string::npos) << screen();
    EXPECT_NE(row(22).find("Gedankenbox"), std::string::npos) << screen();
    EXPECT_NE(row(24).find("► F1 = Hilfe ◄"), std::string::npos) << screen();
    leave_card_view();

    // A click on the bar's item where it is shown opens the settings, whose
    // help line on row 1 now stands on the terminal's first row.
    int col = column_of(row(22), "Einstellungen");
    ASSERT_GT(col, 0) << screen();
    click(22, col + 2);
    ASSERT_TRUE(wait_for("F10 = Ende")) << screen();
    EXPECT_NE(row(1).find("BlattLänge Ihres Druckers"), std::string::npos) << screen();
    EXPECT_NE(row(3).find("DENKWERKZEUG"), std::string::npos) << screen();
    EXPECT_EQ(screen().find("F1 = Hilfe"), std::string::npos) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for(" Bildschirm ")) << screen();
    text("F");
    ASSERT_TRUE(wait_gone(" Bildschirm ")) << screen();
    ASSERT_TRUE(wait_for("► F1 = Hilfe ◄")) << screen();
    EXPECT_NE(row(24).find("► F1 = Hilfe ◄"), std::string::npos) << screen();

    // The page editor at 25 rows: the page's frame and its buttons.
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("1");
    ASSERT_TRUE(wait_for("Erste Seite")) << screen();
    EXPECT_NE(screen().find("1.  / 1 / 18"), std::string::npos) << screen();
    EXPECT_NE(screen().find("│Quit│"), std::string::npos) << screen();
    EXPECT_NE(screen().find("└────┘"), std::string::npos) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Erste Seite")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();

    // The backup's listing, with the box "DIRECTORY" on row 1. (A key typed
    // before the bar waits is thrown away.)
    for (int attempt = 0; attempt < 10 && !wait_for("Vorher Diskette einlegen!", 300); ++attempt) text("d");
    ASSERT_TRUE(wait_for("Vorher Diskette einlegen!")) << screen();
    keys({"Down", "Enter"});
    ASSERT_TRUE(wait_for("Bitte überprüfen!")) << screen();
    EXPECT_NE(row(1).find("DIRECTORY"), std::string::npos) << screen();
    EXPECT_NE(screen().find("GEDANKEN TEL"), std::string::npos) << screen();
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Bitte überprüfen!")) << screen();
    ASSERT_TRUE(wait_gone("Vorher Diskette einlegen!")) << screen();
    EXPECT_NE(row(24).find("► F1 = Hilfe ◄"), std::string::npos) << screen();
    for (int attempt = 0; attempt < 10 && wait_exit(300) == -1; ++attempt) keys({"Escape"});
    EXPECT_EQ(wait_exit(), 0) << screen();
}

// kitty opens at 71 x 20. What is typed at the notice is dropped; q there,
// before anything was shown, ends the program with nothing written.
TEST_F(WindowE2E, AtKittysSizeTheNoticeNamesItAndQEndsAtStart) {
    write_file("PAX.INI", kPaxColour);
    start_at(71, 20);
    ASSERT_TRUE(wait_for("Das Fenster ist zu klein: gedan braucht mindestens 80 x 24 Zeichen, es")) << screen();
    EXPECT_NE(row(2).find("hat 71 x 20."), std::string::npos) << screen();
    text("XYZ");
    keys({"Enter"});
    EXPECT_EQ(wait_exit(300), -1) << screen();
    text("q");
    EXPECT_EQ(wait_exit(), 0) << screen();
    EXPECT_EQ(screen_with_history().find("Das Fenster"), std::string::npos) << screen_with_history();
    EXPECT_EQ(read_file("PAX.INI"), kPaxColour);
    EXPECT_EQ(read_file("GEDAN.PKS"), "");
}

// TERM=linux has no alternate screen: the end clears the screen, so the
// shell's prompt comes on row 1 of an empty screen, not over the last frame.
TEST_F(WindowE2E, WithoutAnAlternateScreenThePromptComesOnAClearScreen) {
    write_file("PAX.INI", kPaxColour);
    TmuxOptions o;
    o.term = "linux";
    o.args = {"--norc", "--noprofile", "-i"};
    o.env = {{"PS1", "SHELL> "}, {"GEDAN_NOW", "2026-12-24T09:15:00"}};
    start("bash", o);
    ASSERT_TRUE(wait_for("SHELL>")) << screen();
    text("echo vorher; " + std::string(GEDAN_BINARY) + "\n");
    ASSERT_TRUE(wait_for("F1 = Hilfe")) << screen();
    leave_card_view();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("F1 = Hilfe")) << screen();
    ASSERT_TRUE(wait_for("SHELL>")) << screen();
    EXPECT_EQ(row(1), "SHELL>") << screen();
    std::string rest = screen().substr(screen().find('\n'));
    EXPECT_EQ(rest.find_first_not_of('\n'), std::string::npos) << screen();
}

}  // namespace
