// The search over everything (F3) and a chapter in the user's own editor
// (Alt+E) in the real program under tmux.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cards/card_record.h"
#include "platform/text/cp437.h"
#include "tmux_support.h"

namespace {

// Drives the real program in a tmux pane and compares what the screen, the files and a second
// command-line run show. The fixture writes a small data directory with the term "zauber" in
// exactly three places, takes the program to its bar, and turns both the result list and the
// printed output into the same place names. Data has to be written before the program starts, and
// each key waits for the screen that the previous one brings up, so no key lands in the wrong
// view.
std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Takes a full path, for files the test keeps outside the data directory; a file that cannot be
// opened gives an empty string.
std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SearchEverywhereE2E : public TmuxTest {
protected:
    // Returned by value, so a test can add its own environment and arguments to the fixed clock,
    // which stands on the date of the newest card.
    TmuxOptions options() {
        TmuxOptions o;
        o.env = {{"GEDAN_NOW", "2027-01-03T10:00:00"}};
        return o;
    }

    // Cards, a memo and three chapters, "zauber" on a card, a memo line and a chapter's page 2.
    void write_data() {
        write_file("PAX.INI", " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n");
        write_file("GEDANKEN.TEL", card_record("03.01.2027", {"Einkaufen: Milch, Brot"}) +
                                       card_record("02.01.2027", {"Der Zauberer kommt morgen"}) +
                                       card_record("01.01.2027", {"Noch eine Karte"}));
        // The hits differ in case and word ending ("Zauberer", "zauberhafter", "Zauber"), so the
        // search for "zauber" has to ignore case and match inside words.
        write_file("AT.NRT", crlf({"Memo eins", "Ein zauberhafter Tag"}));
        write_file("AT.N0", crlf({" 3", "Allerlei", "Garten", "Reisen"}));
        write_file("AT.N1", crlf({"Zeile 1", "nichts hier"}));
        write_file("AT.N2", crlf({"Garten ohne"}));
        std::vector<std::string> chapter(15, " ");
        for (const char* l : {"Seite zwei", "nichts", "  Hier ist der Zauber"}) chapter.push_back(l);
        write_file("AT.N3", crlf(chapter));
    }

    // Past the memo shown at start and the card view, to the bar.
    void start_to_bar(const TmuxOptions& o) {
        start(GEDAN_BINARY, o);
        ASSERT_TRUE(wait_for("Papierkorb")) << screen();
        keys({"Escape"});
        leave_card_view();
    }

    // Column and row as tmux counts them, both from 0; the newline after tmux's output is cut so
    // the result compares as plain "x,y".
    std::string cursor() {
        std::string s = tmux({"display", "-p", "-t", "t", "#{cursor_x},#{cursor_y}"}).output;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

    // The places a list on the screen names: "card 2", "memo 2", "chapter 3 page 2 line 3".
    std::vector<std::string> listed_places() {
        // Rows are read from top to bottom and the order is kept. A row counts only when a number
        // follows its label, so titles, frames and other text that merely contain "Karte " add
        // nothing.
        std::vector<std::string> places;
        std::istringstream in(screen());
        for (std::string line; std::getline(in, line);) {
            int a = 0, b = 0, c = 0;
            size_t at;
            if ((at = line.find("Karte ")) != std::string::npos && std::sscanf(line.c_str() + at, "Karte %d", &a) == 1)
                places.push_back("card " + std::to_string(a));
            else if ((at = line.find("Memo, Zeile ")) != std::string::npos &&
                     std::sscanf(line.c_str() + at, "Memo, Zeile %d", &a) == 1)
                places.push_back("memo " + std::to_string(a));
            else if ((at = line.find("Kap. ")) != std::string::npos &&
                     std::sscanf(line.c_str() + at, "Kap. %d", &a) == 1 &&
                     (at = line.find(", S. ")) != std::string::npos &&
                     std::sscanf(line.c_str() + at, ", S. %d, Z. %d", &b, &c) == 2)
                places.push_back("chapter " + std::to_string(a) + " page " + std::to_string(b) + " line " +
                                 std::to_string(c));
        }
        return places;
    }

    // The same from the output of --suche --alles.
    static std::vector<std::string> printed_places(const std::string& out) {
        // Builds the names in exactly the wording of listed_places, so the two vectors can be
        // compared directly, order included.
        std::vector<std::string> places;
        std::istringstream in(out);
        std::string block;  // "memo" or "chapter N page P" while in such a block
        for (std::string line; std::getline(in, line);) {
            int a = 0, b = 0;
            size_t at;
            if (line.empty()) block.clear();
            else if ((at = line.find(" (")) != std::string::npos && block.empty() && line.find(':') == 2 &&
                     std::sscanf(line.c_str() + at, " (%d/", &a) == 1)
                places.push_back("card " + std::to_string(a));
            else if (line == "Memo") block = "memo";
            else if (std::sscanf(line.c_str(), "Kapitel %d", &a) == 1 &&
                     (at = line.find(", Seite ")) != std::string::npos &&
                     std::sscanf(line.c_str() + at, ", Seite %d", &b) == 1)
                block = "chapter " + std::to_string(a) + " page " + std::to_string(b);
            else if (!block.empty() && std::sscanf(line.c_str(), "%d:", &a) == 1)
                places.push_back(block + (block == "memo" ? " " : " line ") + std::to_string(a));
        }
        return places;
    }
};

TEST_F(SearchEverywhereE2E, F3ListsEveryPlaceAndEnterOpensEachInItsModule) {
    write_data();
    start_to_bar(options());
    keys({"F3"});
    ASSERT_TRUE(wait_for("Überall suchen:")) << screen();
    text("zauber");
    keys({"Enter"});
    ASSERT_TRUE(wait_for("3 Treffer ")) << screen();
    const std::string s = screen();
    EXPECT_NE(s.find("║ Karte 2  Sa: 02.01.2027  Der Zauberer kommt morgen "), std::string::npos) << s;
    EXPECT_NE(s.find("║ Memo, Zeile 2  Ein zauberhafter Tag "), std::string::npos) << s;
    // Four spaces stand before "Hier": two separate the place from the text, as in the rows above,
    // and two are the chapter line's own indent.
    EXPECT_NE(s.find("║ Kap. 3 »Reisen«, S. 2, Z. 3    Hier ist der Zauber "), std::string::npos) << s;

    // The command names the same places.
    CommandResult r = run_command({"env", "GEDAN_HOME=" + home(), GEDAN_BINARY, "--suche", "zauber", "--alles"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listed_places(), printed_places(r.output)) << r.output;
    // Two empty lists would be equal too, so the count is checked on its own.
    EXPECT_EQ(listed_places().size(), 3u) << s;

    // The chapter on its page, the cursor on the "Z" of "Zauber"; back to the list on that line.
    keys({"End", "Enter"});
    ASSERT_TRUE(wait_for("3. Reisen / 2 / 18")) << screen();
    EXPECT_EQ(cursor(), "22,5") << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("3 Treffer ")) << screen();
    // Enter without a movement key: the chapter opens again only if the list kept its selection.
    keys({"Enter"});
    ASSERT_TRUE(wait_for("3. Reisen / 2 / 18")) << "the list came back on the chapter's line\n" << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("3 Treffer ")) << screen();

    // The card view on the card.
    keys({"Home", "Enter"});
    ASSERT_TRUE(wait_for("(2/3)")) << screen();
    EXPECT_TRUE(wait_for("Der Zauberer kommt morgen")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("3 Treffer ")) << screen();
    keys({"Escape"});
    // The list has to be gone before the next Escape, which is meant for the bar and ends the
    // program.
    ASSERT_TRUE(wait_gone("3 Treffer ")) << screen();
    keys({"Escape"});
    EXPECT_EQ(wait_exit(), 0) << screen();
}

TEST_F(SearchEverywhereE2E, F3InTheCardViewComesBackToItAndNothingFoundIsTold) {
    write_data();
    start(GEDAN_BINARY, options());
    ASSERT_TRUE(wait_for("Papierkorb")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    // Ctrl+F opens the same prompt as F3, which is used further down.
    keys({"C-f"});
    ASSERT_TRUE(wait_for("Überall suchen:")) << screen();
    text("nirgendwo");
    keys({"Enter"});
    ASSERT_TRUE(wait_for("Es wurde nichts gefunden!")) << screen();
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << "back in the card view\n" << screen();
    keys({"F3"});
    ASSERT_TRUE(wait_for("nirgendwo")) << "the last term is offered\n" << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
}

TEST_F(SearchEverywhereE2E, AltELendsTheTerminalToTheEditorAndTakesItBack) {
    write_file("PAX.INI", " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n");
    write_file("AT.N1", crlf({"Erste Zeile"}));
    const std::string dir = home() + "/../modes";
    mkdir(dir.c_str(), 0700);
    const std::string script = dir + "/editor.sh";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and run. It records the terminal modes it finds and appends a line ending
    // in a bare line feed.
    std::ofstream(script) << "#!/bin/sh\nstty -g > '" << dir << "/during'\nprintf 'Neue Zeile\\n' >> \"$1\"\n";
    chmod(script.c_str(), 0755);
    TmuxOptions o = options();
    o.env.emplace_back("EDITOR", script);
    o.env.emplace_back("VISUAL", "");
    // The shell saves the pane's modes before the program can change them; exec then puts the
    // program in the shell's place on the same terminal.
    o.args = {"-c", "stty -g > '" + dir + "/before'; exec " + std::string(GEDAN_BINARY)};
    start("/bin/sh", o);
    // No AT.NRT is written here, so unlike start_to_bar no Escape is sent for a memo first.
    leave_card_view();
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("1");
    // No AT.N0 is written either, so the last alternative accepts any chapter name, even an empty
    // one.
    ASSERT_TRUE(wait_for("1. Allerlei") || wait_for("1.  / 1 / 18") || wait_for("/ 1 / 18")) << screen();
    std::string pane = tmux({"display", "-p", "-t", "t", "#{pane_tty}"}).output;
    while (!pane.empty() && pane.back() == '\n') pane.pop_back();
    // Read from outside through the pane's device while the program runs, as the reference for the
    // modes after the editor has ended.
    const std::string program_modes = run_command({"stty", "-g", "-F", pane}).output;

    keys({"M-e"});
    ASSERT_TRUE(wait_for("Neue Zeile")) << screen();
    EXPECT_EQ(read_host(dir + "/during"), read_host(dir + "/before")) << "the editor runs in the shell's modes";
    // If the program ran in the shell's own modes, the comparisons around this one would hold
    // without any switching.
    EXPECT_NE(read_host(dir + "/before"), program_modes);
    EXPECT_EQ(run_command({"stty", "-g", "-F", pane}).output, program_modes) << "the program's modes again";
    EXPECT_TRUE(wait_gone("Text übernommen")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    std::string bytes;
    // The file may be written later than the menu appears, so it is read every 25 ms for up to 5
    // seconds.
    for (int waited = 0; waited < 5000 && bytes.find("Neue Zeile") == std::string::npos; waited += 25) {
        bytes = read_file("AT.N1");
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_NE(bytes.find("Erste Zeile\r\n"), std::string::npos) << bytes;
    // The script wrote only a line feed, so the carriage return shows that the program saved the
    // text in its own line format.
    EXPECT_NE(bytes.find("Neue Zeile\r\n"), std::string::npos) << bytes;
}

}  // namespace
