// The real program in the terminals users run it in, under tmux: an
// xterm-256color name without $TMUX (tmux's default-terminal set so, or an
// ssh login from inside tmux) reads back exactly as tmux-256color does;
// vt100 starts; a 50-row page shows the size notice when the window shrinks
// and comes back when it grows; the wheel leafs through the cards; NO_COLOR
// shows the monochrome set without changing the stored answer.
#include <algorithm>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "tmux_support.h"

namespace {

// Runs the gedan binary in a tmux pane and judges it by captured screens, exit statuses and the
// PAX.INI it leaves behind. A test first writes its settings, cards and notebook pages into the
// home directory, then start_with launches the program on them. After that, input and waits
// alternate: a key is followed by a wait for the text it should bring or remove, because a capture
// taken at once could still show the previous screen.
const std::string kPaxColour = " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
const std::string kPaxMono = "-1\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";

class TerminalsE2E : public TmuxTest {
protected:
    // tmux puts TMUX into the environment of its panes, so the run without it goes through a
    // further env that unsets TMUX and STY before it executes the program. GEDAN_NOW is appended
    // after the caller's pairs; env applies assignments in order, so a GEDAN_NOW given by the
    // caller would lose.
    void start_with(const std::string& term, bool without_tmux_variable, int rows = 25,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
        TmuxOptions o;
        o.term = term;
        o.rows = rows;
        o.env = std::move(env);
        o.env.push_back({"GEDAN_NOW", "2026-12-24T09:15:00"});
        if (without_tmux_variable) {
            o.args = {"-u", "TMUX", "-u", "STY", GEDAN_BINARY};
            start("env", o);
        } else {
            start(GEDAN_BINARY, o);
        }
    }
    void write_cards() {
        // The bytes are CP437: \x84 is ä and \xDB the full block, which the tests look for as
        // UTF-8 on the screen. The wheel test relies on there being three cards with Sommer as the
        // second.
        write_file("GEDANKEN.TEL",
                   card_record("01.01.1994", {"Anfang", "mit \x84 und \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"}) +
                       card_record("15.06.1994", {"Sommer"}) + card_record("02.01.1995", {"Neujahr"}));
    }
};

TEST_F(TerminalsE2E, AnXtermNameWithoutTheTmuxVariableReadsBackAsTmux256color) {
    struct Run {
        const char* what;
        std::string term;
        bool without_tmux_variable;
        std::vector<std::string> screens;
    };
    // Run 0 is the reference for the comparison at the end. The files are written again for each
    // run, so that nothing an earlier run stored can make the screens differ.
    std::vector<Run> runs = {{"TERM=tmux-256color", "tmux-256color", false, {}},
                             {"env -u TMUX TERM=xterm-256color", "xterm-256color", true, {}},
                             {"TERM=xterm-256color", "xterm-256color", false, {}}};
    for (Run& r : runs) {
        write_file("PAX.INI", kPaxColour);
        write_cards();
        write_file("AT.N1", "Erste Seite \x84\x94\x81\r\n\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1 Schatten\r\n");
        start_with(r.term, r.without_tmux_variable);
        ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << r.what << "\n" << screen();
        ASSERT_TRUE(wait_for("mit ä und ████████")) << r.what << "\n" << screen();
        // Captured with escapes, so a difference in colour or attribute counts as well as one in
        // the characters. The order of the three captures must match names below.
        r.screens.push_back(screen(true));
        keys({"Escape"});
        ASSERT_TRUE(wait_gone("Zettel nach Datum neu sortieren")) << r.what << "\n" << screen();
        r.screens.push_back(screen(true));
        text("n");
        ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << r.what << "\n" << screen();
        text("1");
        ASSERT_TRUE(wait_for("Erste Seite äöü")) << r.what << "\n" << screen();
        r.screens.push_back(screen(true));
        keys({"Escape"});
        ASSERT_TRUE(wait_gone("Erste Seite")) << r.what << "\n" << screen();
        keys({"Escape"});
        ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << r.what << "\n" << screen();
        keys({"Escape"});
        EXPECT_EQ(wait_exit(), 0) << r.what;
    }
    const char* names[] = {"card view", "desktop", "notebook page"};
    for (size_t i = 1; i < runs.size(); ++i)
        for (size_t s = 0; s < 3; ++s)
            EXPECT_EQ(runs[i].screens[s], runs[0].screens[s]) << runs[i].what << ", " << names[s];
    // And the shade is all there: no run of it lost.
    EXPECT_NE(runs[1].screens[1].find("▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒"), std::string::npos)
        << runs[1].screens[1];
}

TEST_F(TerminalsE2E, Vt100StartsAndARefusedTerminalNamesWhatItLacks) {
    write_file("PAX.INI", kPaxColour);
    start_with("vt100", false);
    ASSERT_TRUE(wait_for("F1 = Hilfe")) << screen();
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Zettel nach Datum neu sortieren")) << screen();
    keys({"Escape"});
    EXPECT_EQ(wait_exit(), 0);

    struct Refused {
        const char* term;
        const char* reason;
    };
    for (const Refused& r :
         {Refused{"dumb", "(TERM=dumb): es fehlt cup (Cursor-Positionierung)."},
          Refused{"vt52", "(TERM=vt52): es fehlt cup (Cursor-Positionierung als ESC [ Zeile ; Spalte H)."},
          Refused{"gedan-kein-terminal", "(TERM=gedan-kein-terminal): kein terminfo-Eintrag."}}) {
        // start_with succeeds even though the program refuses the terminal: it only checks that
        // tmux made the session. The dead pane stays, so the message can still be read after the
        // exit.
        start_with(r.term, false);
        EXPECT_EQ(wait_exit(), 1) << r.term;
        std::string shown;
        // For dumb the searched text alone has 92 characters, more than a row of 80 columns holds,
        // so the rows are joined before the search.
        for (char c : screen_with_history())
            if (c != '\n') shown += c;  // the message wraps at the pane's width
        EXPECT_NE(shown.find(std::string("Dieses Terminal kann nicht benutzt werden ") + r.reason), std::string::npos)
            << shown;
    }
}

TEST_F(TerminalsE2E, AFiftyRowPageShowsTheNoticeWhenTheWindowShrinksAndComesBack) {
    write_file("PAX.INI", kPaxColour);
    write_file("AT.N3", "Auf Zeile drei\r\n");
    start_with("xterm-256color", false, 50);
    leave_card_view();
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("3");
    ASSERT_TRUE(wait_for("Auf Zeile drei")) << screen();
    tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    ASSERT_TRUE(wait_for("Das Fenster ist zu klein")) << screen();
    EXPECT_TRUE(wait_for("80 x 50 Zeichen,")) << screen();
    std::string notice = screen();
    std::replace(notice.begin(), notice.end(), '\n', ' ');
    EXPECT_NE(notice.find("es hat 80 x 25."), std::string::npos) << notice;
    // A wait that is meant to fail: it watches for the full 200 ms, where a single capture could
    // miss a page drawn a little later.
    EXPECT_FALSE(wait_for("Auf Zeile drei", 200)) << screen();
    // Typed blind, the keys are dropped: no text reaches the page, and the
    // Esc does not leave the editor once the page can be seen again.
    text("XYZ");
    keys({"Escape"});
    tmux({"resize-window", "-t", "t", "-x", "80", "-y", "50"});
    ASSERT_TRUE(wait_for("Auf Zeile drei")) << screen();
    EXPECT_TRUE(wait_gone("Das Fenster ist zu klein")) << screen();
    text("Z");
    ASSERT_TRUE(wait_for("ZAuf Zeile drei")) << screen();
    // The wait above would also match XYZZAuf Zeile drei. Here the Z must follow the border
    // directly, which shows that none of the blind keys reached the page and that the cursor is
    // still at its start.
    EXPECT_NE(row(3).find("║ ZAuf Zeile drei "), std::string::npos) << screen();
    EXPECT_EQ(screen().find("XYZ"), std::string::npos) << screen();
}

TEST_F(TerminalsE2E, TheWheelLeafsThroughTheCardsAndButtonsKeepTheirMeaning) {
    write_file("PAX.INI", kPaxColour);
    write_cards();
    start_with("xterm-256color", false);
    ASSERT_TRUE(wait_for("(1/3)")) << screen();
    bytes("\x1b[<65;40;10M");  // a notch down: the next card
    ASSERT_TRUE(wait_for("(2/3)")) << screen();
    EXPECT_TRUE(wait_for("Sommer")) << screen();
    // One notch more than there are cards left: from card 2 the first notch reaches card 3 and the
    // second must neither wrap round to card 1 nor be saved up, since a single notch up has to
    // give card 2 next.
    bytes("\x1b[<65;40;10M\x1b[<65;40;10M");
    ASSERT_TRUE(wait_for("(3/3)")) << screen();
    bytes("\x1b[<64;40;10M");  // and up again
    ASSERT_TRUE(wait_for("(2/3)")) << screen();
    // On the bar the wheel does nothing.
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Zettel nach Datum neu sortieren")) << screen();
    std::string bar = screen(true);
    bytes("\x1b[<65;40;23M\x1b[<64;40;23M");
    // Gives a wrong reaction 400 ms to show before the whole bar, colours included, is compared.
    EXPECT_FALSE(wait_for("Zettel nach Datum", 400)) << screen();
    EXPECT_EQ(screen(true), bar);
    keys({"Escape"});
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(TerminalsE2E, NoColorShowsTheMonochromeSetAndKeepsTheStoredAnswer) {
    write_file("PAX.INI", kPaxMono);
    start_with("xterm-256color", false);
    leave_card_view();
    std::string mono = screen(true);
    keys({"Escape"});
    ASSERT_EQ(wait_exit(), 0);

    write_file("PAX.INI", kPaxColour);
    start_with("xterm-256color", false, 25, {{"NO_COLOR", "1"}});
    leave_card_view();
    EXPECT_EQ(screen(true), mono);
    keys({"Escape"});
    ASSERT_EQ(wait_exit(), 0);
    // The four characters are the first line of the file with its CR LF. It is read after the
    // exit, so a change stored while ending would be noticed too.
    EXPECT_EQ(read_file("PAX.INI").substr(0, 4), " 0\r\n") << "the colour answer stays stored";
}

}  // namespace
