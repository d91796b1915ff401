// Backup, restore and the launcher in the real program under tmux: the
// files that reach the backup drive and come back, and a program started in
// gedan's place that finds the terminal, the process and the exit status as
// a program started from the shell would.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tmux_support.h"

namespace {

// With a PAX.INI in place before the start, gedan does not stop to ask for the kind of screen, so
// these tests go on without answering that question.
const std::string kPaxColour = " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";

class BackupE2E : public TmuxTest {
protected:
    std::string drive_;  // host directory of A:

    void SetUp() override {
        // The base fixture is set up first because the drive directory is placed under xdg_home().
        TmuxTest::SetUp();
        drive_ = xdg_home() + "/stick";
        std::filesystem::create_directories(drive_);
    }
    // Data files have to be written before this call. The fixed clock and the host directory
    // standing in for A: keep the run independent of the machine; on return the main menu is
    // showing.
    void start_gedan() {
        write_file("PAX.INI", kPaxColour);
        TmuxOptions o;
        o.env = {{"GEDAN_NOW", "2026-12-24T09:15:00"}, {"GEDAN_DRIVE_A", drive_}};
        start(GEDAN_BINARY, o);
        leave_card_view();
        ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    }
    // Binary mode keeps CR LF and the code page bytes as they are on disk. A file that cannot be
    // opened gives an empty string, so a comparison with known content fails rather than throwing.
    std::string on_drive(const std::string& name) const {
        std::ifstream in(drive_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before the program starts.
    void put_on_drive(const std::string& name, const std::string& bytes) const {
        std::ofstream(drive_ + "/" + name, std::ios::binary) << bytes;
    }
    // From the bar to the restore's question, past its warning.
    void ask_restore() {
        // The keys only fit when the main menu is in front. The last question is left open, and
        // the caller answers it with N or u.
        keys({"d"});
        ASSERT_TRUE(wait_for(" Datensicherung ")) << screen();
        keys({"z"});
        ASSERT_TRUE(wait_for("werden die Originale überschrieben!")) << screen();
        keys({"Enter"});
        ASSERT_TRUE(wait_for("Restaurieren ausführen?")) << screen();
    }
    // Sends Escape until the program ends, so the caller need not know how many menus are open.
    // Ten tries of 500 ms give it about five seconds; -1 stands for still running and is also the
    // result when it does not end.
    int quit() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            keys({"Escape"});
            int status = wait_exit(500);
            if (status != -1) return status;
        }
        return -1;
    }
};

// Two cards of 226 bytes make 452, and the closing CR LF brings the file to 454 bytes, the size
// the listing has to show.
const std::string kCards = std::string(226 * 2, '\xDB') + "\r\n";

TEST_F(BackupE2E, BackupCopiesTheDataFilesAndShowsTheListing) {
    write_file("GEDANKEN.TEL", kCards);
    write_file("AT.N0", " 1\r\nEins\r\n");
    write_file("AT.N1", "Seite \x84\r\n");
    // The lower-case name has to be found as well and keep its spelling on the drive. It is the
    // fourth file of the expected "4 Datei(en)"; the PAX.INI that start_gedan() writes does not
    // count.
    write_file("at.n15", "Kapitel F\r\n");
    start_gedan();
    keys({"d"});
    ASSERT_TRUE(wait_for(" Datensicherung ")) << screen();
    EXPECT_TRUE(wait_for("Gedankenbox und Notizbuch nach Laufwerk A:\\ sichern")) << screen();
    keys({"S"});
    // The prompt comes up after the copying, so the listing and the files on the drive can be
    // checked from here without polling.
    ASSERT_TRUE(wait_for("Bitte überprüfen!")) << screen();
    EXPECT_NE(screen().find("Verzeichnis von A:\\"), std::string::npos) << screen();
    EXPECT_NE(screen().find("GEDANKEN TEL            454 24.12.26  10:30"), std::string::npos) << screen();
    EXPECT_NE(screen().find("4 Datei(en)"), std::string::npos) << screen();
    for (const char* name : {"GEDANKEN.TEL", "AT.N0", "AT.N1", "at.n15"}) EXPECT_EQ(on_drive(name), read_file(name));
    keys({"Enter"});
    ASSERT_TRUE(wait_gone("Bitte überprüfen!")) << screen();
    ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    ASSERT_EQ(quit(), 0) << screen();
}

TEST_F(BackupE2E, RestoreCopiesBackAfterBothQuestionsAndNeinCopiesNothing) {
    // The contents differ between home and drive, so a comparison tells which copy is in place
    // after the refusal and after the restore.
    write_file("GEDANKEN.TEL", "kaputt");
    write_file("AT.N1", "alt\r\n");
    put_on_drive("GEDANKEN.TEL", kCards);
    put_on_drive("AT.N1", "gesichert\r\n");
    start_gedan();
    // A failed ASSERT inside a void helper only leaves the helper; this wrapper makes the test
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(ask_restore());
    keys({"N"});
    ASSERT_TRUE(wait_gone("Restaurieren ausführen?")) << screen();
    EXPECT_EQ(read_file("GEDANKEN.TEL"), "kaputt");

    ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    ASSERT_NO_FATAL_FAILURE(ask_restore());
    keys({"u"});
    ASSERT_TRUE(wait_for("1 Datei(en) kopiert")) << screen();
    ASSERT_TRUE(wait_gone("Datei(en) kopiert", 8000)) << screen();  // after the 3-second wait
    ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    // Read only after the notice has gone and the menu is back, when both copies are complete.
    EXPECT_EQ(read_file("GEDANKEN.TEL"), kCards);
    EXPECT_EQ(read_file("AT.N1"), "gesichert\r\n");
    ASSERT_EQ(quit(), 0) << screen();
}

// gedan is started by a shell that notes the terminal's modes first; the
// program in PAX.PRG is /bin/sh under a name full of shell syntax, which
// runs the script in $ENV as its start-up file.
TEST_F(BackupE2E, LauncherReplacesGedanWithTheChosenProgram) {
    const std::string dir = xdg_home();
    // If a shell ever parsed this name, the semicolon or the $( ) would create one of the two
    // files whose absence is checked at the end.
    const std::string name = "X;touch pwned $(touch pwned2)";
    std::filesystem::create_symlink("/bin/sh", home() + "/" + name + ".EXE");
    // The literal is split after \x10 because a hex escape takes in all hex digits that follow,
    // and the D of "Die" is one.
    write_file("PAX.PRG", name +
                              "\x10"
                              "Die Shell\r\n");
    write_file("PAX.INI", kPaxColour);
    // The script records the name it was started under, its process number and the terminal modes,
    // then ends with 7, a status that cannot be mistaken for a normal end of gedan.
    std::ofstream(dir + "/probe.sh") << "echo \"$0\" > " << dir << "/argv0\n"
                                     << "echo $$ > " << dir << "/pid\n"
                                     << "stty -g > " << dir << "/after\n"
                                     << "exit 7\n";
    TmuxOptions o;
    o.env = {{"GEDAN_NOW", "2026-12-24T09:15:00"}, {"ENV", dir + "/probe.sh"}};
    // exec lets gedan take over the shell's process after the modes have been noted, so the modes
    // in "before" are those gedan found.
    o.args = {"-c", "cd " + dir + " && stty -g > before && exec " + std::string(GEDAN_BINARY)};
    start("/bin/sh", o);
    leave_card_view();
    ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    // Taken while gedan is still running; the started program must later report the same number,
    // which holds only if it replaces gedan instead of running as its child.
    int gedan_pid = pid();
    keys({"p"});
    ASSERT_TRUE(wait_for("Externe Programme starten")) << screen();
    keys({"x"});
    ASSERT_TRUE(wait_for(" P.A.X. Programme ")) << screen();
    ASSERT_TRUE(wait_for("Die Shell")) << screen();
    keys({"Down", "Enter"});
    ASSERT_EQ(wait_exit(), 7) << screen();
    auto slurp = [&](const std::string& f) {
        std::ifstream in(dir + "/" + f);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A shell started without a script has its argv[0] in $0, so this is the name from PAX.PRG
    // without the .EXE of the link.
    EXPECT_EQ(slurp("argv0"), name + "\n");
    EXPECT_EQ(slurp("pid"), std::to_string(gedan_pid) + "\n");
    // Without this check two empty files would pass the comparison of the modes.
    EXPECT_FALSE(slurp("before").empty());
    EXPECT_EQ(slurp("after"), slurp("before"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned2"));
    EXPECT_NE(read_file("PAX.INI"), "") << "the state was saved before the hand-over";
}

// A program list written in UTF-8 by a modern editor.
TEST_F(BackupE2E, TheLauncherOffersAProgramListWrittenInUtf8) {
    std::filesystem::create_symlink("/bin/true", home() + "/WAHR.EXE");
    // ► is the character code page 437 shows for byte 0x10, the separator in the other list. Here
    // it arrives as UTF-8, and the line ends in LF alone.
    write_file("PAX.PRG", "WAHR►Größen prüfen\n");
    write_file("PAX.INI", kPaxColour);
    TmuxOptions o;
    o.env = {{"GEDAN_NOW", "2026-12-24T09:15:00"}};
    start(GEDAN_BINARY, o);
    leave_card_view();
    ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    keys({"p"});
    ASSERT_TRUE(wait_for("Externe Programme starten")) << screen();
    keys({"x"});
    ASSERT_TRUE(wait_for(" P.A.X. Programme ")) << screen();
    ASSERT_TRUE(wait_for("Größen prüfen")) << screen();
    keys({"Down", "Enter"});
    EXPECT_EQ(wait_exit(), 0) << screen();
}

}  // namespace
