// The export, the import and the installed program as a user meets them:
// the JSON export read back by Python's parser, the CSV round trip between
// two data directories, and cmake --install with a manual page that man
// renders without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "tmux_support.h"

namespace {

// Single quotes keep blanks, dollar signs and the like in a path from the shell. The string itself
// must hold no apostrophe, since that would end the quoting.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// CP437 bytes of the fixture: "Äpfel" and "Größe" as the DOS program wrote them.
const std::string kApfel =
    "\x8E"
    "pfel";
// The literal is cut after \xE1 because "e" is itself a hex digit: in one piece the escape would
// go on as \xE1e.
const std::string kGroesse =
    "Gr\x94\xE1"
    "e";

// Most tests here run the program as an ordinary command through sh(). Only the test of the import
// beside a running program starts it in the terminal.
class ExchangeE2E : public TmuxTest {
protected:
    // Runs a shell command line with this test's data directory.
    CommandResult sh(const std::string& line, const std::string& gedan_home = "") {
        // An empty gedan_home means the test's own directory. The assignment stands before the
        // line and so reaches only its first command: in "gedan ... && cmp ..." the program gets
        // it and cmp does not, and a further assignment such as GEDAN_NOW may follow directly.
        return run_command(
            {"/bin/sh", "-c", "GEDAN_HOME=" + quoted(gedan_home.empty() ? home() : gedan_home) + " " + line});
    }

    void fixture() {
        // Three records of 226 bytes each: a card with an empty line between two texts, a block of
        // zero bytes, and a second card. The zero block counts as a card of its own, which is why
        // the CSV test expects three cards.
        write_file("GEDANKEN.TEL", card_record("24.05.1993", {kApfel + " kaufen", "", "beim Bauern"}) +
                                       std::string(226, '\0') + card_record("01.01.1990", {"Neujahr"}));
        // Three lines here and twelve blank ones from the loop (4 to 15) make fifteen, and the
        // date and time follow them.
        std::string memo = "Memo eins\r\n \r\nMemo drei\r\n";
        for (int i = 4; i <= 15; ++i) memo += " \r\n";
        write_file("AT.NRT", memo + "05-24-1993\r\n10:15:00\r\n");
        write_file("AT.N0", " 2\r\nBriefe\r\n" + kGroesse + "\r\n");
        std::string chapter;
        // Twenty lines, of which only 1 and 17 carry text, so that an export that stops at the
        // first blank line would miss "Zeile 17".
        for (int i = 1; i <= 20; ++i) chapter += (i == 1 || i == 17 ? "Zeile " + std::to_string(i) : " ") + "\r\n";
        write_file("AT.N1", chapter);
        write_file("AT.N15", "Kapitel F\r\n");
    }
};

TEST_F(ExchangeE2E, TheJsonExportParsesAndHoldsEveryLineOfTheDataDirectory) {
    fixture();
    CommandResult r = sh(quoted(GEDAN_BINARY) +
                         " --export json | python3 -m json.tool --no-ensure-ascii; "
                         "echo \"status ${?}\"");
    ASSERT_NE(r.output.find("status 0"), std::string::npos) << r.output;
    // The names were written as CP437 bytes and are sought as UTF-8, so the export has to convert
    // them. The quotation marks belong to the search: without them "Zeile 1" would also be found
    // inside "Zeile 17".
    for (const char* line : {"Äpfel kaufen", "beim Bauern", "Neujahr", "Memo eins", "Memo drei", "Briefe", "Größe",
                             "Zeile 1", "Zeile 17", "Kapitel F", "24.05.1993", "05-24-1993"})
        EXPECT_NE(r.output.find("\"" + std::string(line) + "\""), std::string::npos) << line << "\n" << r.output;

    // To a file, with the data directory left as it was.
    r = sh(quoted(GEDAN_BINARY) + " --export json " + quoted(home() + "/../alles.json") + "; echo $?");
    // The exact comparison also demands that an export to a file prints nothing on standard
    // output.
    EXPECT_EQ(r.output, "0\n");
    r = sh("python3 -m json.tool " + quoted(home() + "/../alles.json") + " >/dev/null; echo $?");
    EXPECT_EQ(r.output, "0\n");
}

TEST_F(ExchangeE2E, CardsGoOutAsCsvAndComeBackIntoAnotherDataDirectory) {
    fixture();
    // The second data directory and the CSV files lie beside the first data directory, not in it,
    // so they never mix with the program's own files.
    const std::string other = home() + "/../andere";
    const std::string first = home() + "/../erste.csv", second = home() + "/../zweite.csv";
    std::filesystem::create_directory(other);
    CommandResult r = sh(quoted(GEDAN_BINARY) + " --export csv " + quoted(first));
    EXPECT_EQ(r.status, 0);
    r = sh(quoted(GEDAN_BINARY) + " --import-karten " + quoted(first) + " 2>&1", other);
    EXPECT_EQ(r.status, 0);
    // Only the first line of the output is compared. With no newline at all, npos + 1 wraps to 0
    // and the empty string fails the comparison.
    EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1), "3 Karten hinzugefügt (gelesen als UTF-8).\n");
    r = sh(quoted(GEDAN_BINARY) + " --export csv " + quoted(second), other);
    EXPECT_EQ(r.status, 0);
    // cmp prints nothing when the files are equal, so the output is "gleich" alone. At the first
    // difference cmp reports it and the echo does not run.
    r = sh("cmp " + quoted(first) + " " + quoted(second) + " && echo gleich");
    EXPECT_EQ(r.output, "gleich\n");
    // The CSV carries cards only: the memo of the first directory must not turn up in the second.
    EXPECT_FALSE(std::filesystem::exists(other + "/AT.NRT"));
    // The same rows with semicolons, as a German spreadsheet writes them.
    const std::string third = home() + "/../dritte", semicolons = home() + "/../semikolon.csv";
    std::filesystem::create_directory(third);
    // No card text of the fixture holds a comma, so replacing every comma leaves the cards
    // themselves unchanged.
    r = sh("sed 's/,/;/g' " + quoted(first) + " > " + quoted(semicolons) + "; echo $?");
    EXPECT_EQ(r.output, "0\n");
    r = sh(quoted(GEDAN_BINARY) + " --import-karten " + quoted(semicolons) + " 2>&1", third);
    EXPECT_EQ(r.status, 0) << r.output;
    // The second CSV file is still there from the first round trip, so the export also has to
    // replace an existing file. The comparison is again with the very first export.
    r = sh(quoted(GEDAN_BINARY) + " --export csv " + quoted(second) + " && cmp " + quoted(first) + " " +
               quoted(second) + " && echo gleich",
           third);
    EXPECT_EQ(r.output, "gleich\n");

    // Wrong calls end with status 2 and one message on standard error, which 2>&1 brings into the
    // output ahead of the status.
    r = sh(quoted(GEDAN_BINARY) + " --import-karten 2>&1; echo $?");
    EXPECT_EQ(r.output, "gedan: --import-karten braucht eine Datei.\n2\n");
    r = sh(quoted(GEDAN_BINARY) + " --export xml 2>&1; echo $?");
    EXPECT_EQ(r.output, "gedan: --export kennt die Formate csv, json und md, nicht \"xml\".\n2\n");
    r = sh(quoted(GEDAN_BINARY) + " --import-karten " + quoted(first) + " noch.csv 2>&1; echo $?", other);
    EXPECT_EQ(r.output, "gedan: zu viele Argumente: \"noch.csv\" (gedan --help zeigt den Aufruf).\n2\n");
    r = sh(quoted(GEDAN_BINARY) + " --export csv a.csv b.csv 2>&1; echo $?");
    EXPECT_EQ(r.output, "gedan: zu viele Argumente: \"b.csv\" (gedan --help zeigt den Aufruf).\n2\n");
}

TEST_F(ExchangeE2E, ImportAndUndoLeaveTheCardFileByteForByteAsBefore) {
    fixture();
    const std::string before = read_file("GEDANKEN.TEL");
    // The blank line separates two cards. The byte \xE4 followed by "t" is not valid UTF-8, so the
    // import has to fall back to Windows-1252.
    write_file("notizen.txt",
               "K\xE4the sagt \x84Hallo\x93\r\n\r\nM\xFC"
               "ller\r\n");  // Windows-1252
    // Plain text brings no dates, so the new cards get the current day; GEDAN_NOW fixes it at
    // 24.12.2026.
    CommandResult r = sh("GEDAN_NOW=2026-12-24T10:00:00 " + quoted(GEDAN_BINARY) + " --import-karten " +
                         quoted(home() + "/notizen.txt") + " 2>&1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1), "2 Karten hinzugefügt (gelesen als Windows-1252).\n");
    // What follows the old contents are the two new records, converted to CP437: \xE4 becomes
    // \x84, \xFC becomes \x81, and the typographic quotes become plain ones. If the file had
    // become shorter than before, substr would throw and the test would fail.
    EXPECT_EQ(read_file("GEDANKEN.TEL").substr(before.size()),
              card_record("24.12.2026", {"K\x84the sagt \"Hallo\""}) + card_record("24.12.2026", {"M\x81ller"}));
    r = sh(quoted(GEDAN_BINARY) + " --import-karten --rueckgaengig 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file("GEDANKEN.TEL"), before);
    // The undo works once: a second one finds other contents than the import left and refuses with
    // status 1, not with the 2 of a wrong call.
    r = sh(quoted(GEDAN_BINARY) + " --import-karten --rueckgaengig 2>&1; echo $?");
    EXPECT_NE(r.output.find("nicht mehr die Kartei"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(r.output.size() - 2), "1\n");
    r = sh(quoted(GEDAN_BINARY) + " --fliesstext 2>&1; echo $?");
    EXPECT_EQ(r.output, "gedan: --fliesstext gilt nur mit --import-karten.\n2\n");
}

// A spreadsheet that reads the export and writes it back, columns as it
// guesses them: the formula guard keeps "=1+1" text, the semicolons and the
// Windows-1252 of a German setting come back as the same cards.
TEST_F(ExchangeE2E, CardsThroughLibreOfficeComeBackAsTheyWere) {
    // command -v is built into the shell, hence the detour through /bin/sh. A machine without
    // LibreOffice skips the test instead of failing it.
    if (run_command({"/bin/sh", "-c", "command -v soffice"}).status != 0) GTEST_SKIP() << "soffice is not installed";
    // The texts begin with characters a spreadsheet may take for a formula or a number, and one
    // already begins with an apostrophe, which must not be taken for the export's own guard.
    // 31.02.1994 is no day of the calendar, yet it has to come back as written.
    write_file("GEDANKEN.TEL",
               card_record("24.05.1993", {"=1+1", "- Milch", "-2+3", "@Name"}) +
                   card_record("31.02.1994", {"+49 30 1234", "'=A1", "=HYPERLINK(\"x\")", kApfel + ", Birnen"}));
    const std::string dir = home() + "/..";
    // A profile of its own keeps the user's LibreOffice settings, or an instance already running,
    // out of the result. The string ends in a blank because the options are appended to it
    // directly.
    const std::string soffice = "soffice --headless -env:UserInstallation=file://" + dir + "/lo-profile ";
    // The first conversion makes a spreadsheet of the export, the second writes that back as CSV.
    // The result goes to the directory zurueck because it bears the same name as the export,
    // karten.csv. The && chain gives 0 only if every step succeeded.
    CommandResult r =
        sh(quoted(GEDAN_BINARY) + " --export csv " + quoted(dir + "/karten.csv") + " && cd " + quoted(dir) + " && " +
           soffice + "--infilter=CSV:44,34,76,1 --convert-to ods karten.csv >/dev/null 2>&1 && " + soffice +
           "--convert-to 'csv:Text - txt - csv (StarCalc):59,34,1,1' --outdir zurueck karten.ods" +
           " >/dev/null 2>&1; echo $?");
    ASSERT_EQ(r.output, "0\n");
    const std::string other = dir + "/andere";
    std::filesystem::create_directory(other);
    r = sh(quoted(GEDAN_BINARY) + " --import-karten " + quoted(dir + "/zurueck/karten.csv") + " 2>&1", other);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1), "2 Karten hinzugefügt (gelesen als Windows-1252).\n");
    // read_file looks in this test's data directory, so the file of the other one is fetched with
    // cat.
    EXPECT_EQ(sh("cat " + quoted(other + "/GEDANKEN.TEL")).output, read_file("GEDANKEN.TEL"));
}

// A sheet of the user's own (Datum, Notiz, Ort) saved by LibreOffice in a
// German setting as CSV with semicolons in Windows-1252: each row a card on
// its date, the columns as lines, in the order --spalten gives.
TEST_F(ExchangeE2E, ASpreadsheetOfTheUsersOwnSavedByLibreOfficeGivesACardARow) {
    if (run_command({"/bin/sh", "-c", "command -v soffice"}).status != 0) GTEST_SKIP() << "soffice is not installed";
    const std::string dir = home() + "/..";
    // The stream is a temporary: it closes at the end of the statement, so the file is complete
    // before LibreOffice opens it. The three dates are spelled in three ways, and the quoted comma
    // in the last row must not split the column.
    std::ofstream(dir + "/termine.csv")
        << "Datum,Notiz,Ort\n24.12.2026,Geschenke einpacken,Wohnzimmer\n1.1.2027,Neujahrsgrüße schreiben,Küche\n"
           "2027-01-06,\"Baum abschmücken, Kugeln in den Keller\",Garten\n";
    const std::string soffice =
        "env LC_ALL=de_DE.UTF-8 soffice --headless -env:UserInstallation=file://" + dir + "/lo-profile ";
    CommandResult r = sh("cd " + quoted(dir) + " && " + soffice +
                         "--infilter=CSV:44,34,76,1 --convert-to ods termine.csv >/dev/null 2>&1 && " + soffice +
                         "--convert-to 'csv:Text - txt - csv (StarCalc):59,34,1,1' --outdir tabelle termine.ods" +
                         " >/dev/null 2>&1; echo $?");
    ASSERT_EQ(r.output, "0\n");
    const std::string sheet = dir + "/tabelle/termine.csv";
    // Makes sure the file really has semicolons; otherwise the import below would not be tested on
    // such a table.
    ASSERT_NE(sh("cat " + quoted(sheet)).output.find(";"), std::string::npos);
    // The first pass takes the columns as they stand in the sheet, the second turns them round
    // with --spalten, and both the message and the card lines must follow.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        // Each pass has to start without cards, or the second would append its three to those of
        // the first. On the first pass there is no file yet, which remove accepts.
        std::filesystem::remove(home() + "/GEDANKEN.TEL");
        r = sh(quoted(GEDAN_BINARY) + " --import-karten " + (swapped ? "--spalten Ort,Notiz " : "") + quoted(sheet) +
               " 2>&1");
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string columns = swapped ? "»Ort«, »Notiz«" : "»Notiz«, »Ort«";
        EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
                  "3 Karten hinzugefügt (gelesen als Windows-1252, als Tabelle mit Semikolon: Datum aus »Datum«, "
                  "Text aus " +
                      columns + ").\n");
        auto card = [&](const char* date, const std::string& note, const std::string& place) {
            return swapped ? card_record(date, {place, note}) : card_record(date, {note, place});
        };
        // The dates arrive with two digits for day and month: 1.1.2027 as 01.01.2027 and
        // 2027-01-06 as 06.01.2027. The literals are cut after \x81 and \xE1 because "c" and "e"
        // would be read as further hex digits.
        EXPECT_EQ(read_file("GEDANKEN.TEL"), card("24.12.2026", "Geschenke einpacken", "Wohnzimmer") +
                                                 card("01.01.2027",
                                                      "Neujahrsgr\x81\xE1"
                                                      "e schreiben",
                                                      "K\x81"
                                                      "che") +
                                                 card("06.01.2027",
                                                      "Baum abschm\x81"
                                                      "cken, Kugeln in den Keller",
                                                      "Garten"));
    }
}

TEST_F(ExchangeE2E, AnImportIsRefusedWhileAGedanRunsOnTheDataDirectory) {
    write_file("notizen.txt", "Eine Karte\n");
    start(GEDAN_BINARY);
    ASSERT_TRUE(wait_for(" Bildschirm ")) << screen();  // the first start's question: the program runs
    // The same command runs twice, during and after the other program's run, so only the running
    // program can make the difference.
    const std::string import = quoted(GEDAN_BINARY) + " --import-karten " + quoted(home() + "/notizen.txt");
    CommandResult r = sh(import + " 2>&1; echo $?");
    EXPECT_EQ(r.output, "gedan: Das Datenverzeichnis " + home() +
                            " wird schon von einem anderen gedan benutzt. Es wurde nichts importiert.\n1\n");
    EXPECT_EQ(read_file("GEDANKEN.TEL"), "");

    keys({"F"});
    ASSERT_TRUE(wait_gone(" Bildschirm ")) << screen();
    int status = -1;
    // An Escape that comes while the display question is closing can be lost, so it is sent again
    // until the program ends: at most ten times, with 500 ms of waiting each. A status of -1 means
    // it is still running.
    for (int attempt = 0; attempt < 10 && status == -1; ++attempt) {
        keys({"Escape"});
        status = wait_exit(500);
    }
    ASSERT_EQ(status, 0) << screen();
    r = sh(import + " 2>&1; echo $?");
    EXPECT_EQ(r.output, "1 Karte hinzugefügt (gelesen als UTF-8).\nDie Kartei von vorher steht in " + home() +
                            "/GEDANKEN.BAK (zurück mit gedan --import-karten --rueckgaengig).\n0\n");
    // Exactly one record: the refused import left nothing behind, and the second added its card
    // once.
    EXPECT_EQ(read_file("GEDANKEN.TEL").size(), 226u);
}

TEST_F(ExchangeE2E, InstallPutsTheProgramAndAManualPageThatManRendersCleanly) {
    // cmake --install needs the build tree and takes the program to lie at its top. It builds
    // nothing itself, so the manual page must already be built.
    const std::string build = std::filesystem::path(GEDAN_BINARY).parent_path();
    const std::string prefix = home() + "/../prefix";
    CommandResult r = run_command({"cmake", "--install", build, "--prefix", prefix});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(sh(quoted(prefix + "/bin/gedan") + " --version").output, "gedan " GEDAN_VERSION "\n");
    const std::string page = prefix + "/share/man/man1/gedan.1.gz";
    ASSERT_TRUE(std::filesystem::exists(page));

    // The order of the redirections matters: standard error goes to the captured output first, and
    // only then is the rendered page thrown away. The other way round the warnings would vanish
    // too. Any warning comes before the "0" and fails the comparison.
    r = sh("zcat " + quoted(page) + " | groff -ww -man -Tutf8 2>&1 >/dev/null; echo $?");
    EXPECT_EQ(r.output, "0\n");
    // mandoc is stricter: dates it cannot read, lines over 80 bytes, unknown macros.
    r = sh("mandoc -Tlint -W style " + quoted(page) + " 2>&1; echo $?");
    EXPECT_EQ(r.output, "0\n");
    // No seccomp sandbox: a preloaded clock (faketime) must not make man fail.
    r = sh("MAN_DISABLE_SECCOMP=1 LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l " + quoted(page) + " 2>" +
           quoted(home() + "/../man.err"));
    // Standard error goes to a file of its own, so that the output holds the page alone and a
    // warning cannot pass for its text.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sh("cat " + quoted(home() + "/../man.err")).output, "");
    // The page is rendered 80 columns wide, and a phrase that breaks over two lines is not found.
    // Rewording the page around one of these phrases can therefore fail the test.
    for (const char* section :
         {"OPTIONEN", "TASTEN", "UMGEBUNG", "DATEIEN", "EXIT-STATUS", "--import-karten [--fliesstext] DATEI",
          "--rueckgaengig", "GEDANKEN.BAK", "Windows-1252", "Apostroph", "Gedankenbox", "Notizbuch", "GEDAN_HOME",
          "AT.NRT", "Strg+K R",
          // what the program reads or writes beyond the data directory
          "XDG_DATA_HOME", "XDG_STATE_HOME", "GEDAN_PRINTER_TIMEOUT", "Rettungsdateien",
          // the version in the page's foot is the program's
          "gedan " GEDAN_VERSION})
        EXPECT_NE(r.output.find(section), std::string::npos) << section;
    EXPECT_EQ(r.output.find("\\["), std::string::npos);  // every escape was understood
}

TEST_F(ExchangeE2E, InstallPutsShellCompletionsThatKnowTheOptionsFormatsAndFiles) {
    const std::string build = std::filesystem::path(GEDAN_BINARY).parent_path();
    const std::string prefix = home() + "/../prefix";
    ASSERT_EQ(run_command({"cmake", "--install", build, "--prefix", prefix}).status, 0);
    // bash-completion loads the file by the name of the command, so it must be called gedan.
    const std::string bash_file = prefix + "/share/bash-completion/completions/gedan";
    ASSERT_TRUE(std::filesystem::exists(bash_file));
    // Not /usr: where Debian's zsh looks below /usr/local, and the README's fpath line for ~/.local.
    ASSERT_TRUE(std::filesystem::exists(prefix + "/share/zsh/site-functions/_gedan"));
    // The two names begin with different letters, so that one typed letter picks out one file.
    write_file("karten.csv", "");
    write_file("notizen.txt", "");
    // What bash offers for the word being typed after the words before it.
    auto offered = [&](const std::string& words) {
        // Plays the part of bash: the words become COMP_WORDS, COMP_CWORD points at the last one,
        // and _gedan fills COMPREPLY. For "gedan --export j" the index is 2 and the reply "json".
        // Sorting makes the order of the replies irrelevant, and tr puts a blank after each.
        return run_command({"bash", "-c",
                            "source " + quoted(bash_file) + "; cd " + quoted(home()) + "; COMP_WORDS=(" + words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _gedan; "
                                "for w in \"${COMPREPLY[@]}\"; do echo \"$w\"; done | sort | tr '\\n' ' '"})
            .output;
    };
    // The cases below call _gedan directly and would pass even if bash did not know it; this
    // checks that the function is registered for the command.
    EXPECT_EQ(run_command({"bash", "-c", "source " + quoted(bash_file) + "; complete -p gedan"}).output,
              "complete -F _gedan gedan\n");
    EXPECT_EQ(run_command({"bash", "-c", "source " + quoted(bash_file) + "; compgen -W 'csv json md' -- ''"}).output,
              "csv\njson\nmd\n");
    // The words are pasted into the shell line as they stand, so '' is an empty word just begun.
    // The expected replies are sorted, each with a blank after it, and an empty string means that
    // nothing is offered.
    const struct {
        std::string words, offered;
    } cases[] = {
        {"gedan --export ''", "csv json md "},
        {"gedan --export j", "json "},
        {"gedan --export csv k", "karten.csv "},
        {"gedan --import-karten n", "notizen.txt "},
        {"gedan --import-karten --fliesstext k", "karten.csv "},
        {"gedan --import-karten --", "--fliesstext --rueckgaengig --spalten "},
        {"gedan --suche haus --", "--alles "},
        {"gedan --", "--export --help --import-karten --suche --version "},
        // Only what can still follow.
        {"gedan --suche foo --alles --", ""},
        {"gedan --import-karten --rueckgaengig --", ""},
        {"gedan --import-karten --rueckgaengig ''", ""},
        {"gedan --import-karten --fliesstext --", "--spalten "},
        {"gedan --import-karten --spalten Ort,Notiz --", "--fliesstext "},
        {"gedan --import-karten --spalten ''", ""},
        {"gedan --import-karten karten.csv --", "--fliesstext --spalten "},
        {"gedan --export csv k.csv ''", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(offered(c.words), c.offered) << c.words;
}

}  // namespace

// The manual page's examples, run as written one after the other in a fresh
// directory ("gedan" the program built here, /tmp/neu a directory of this
// test): the export writes its files, and the import makes its new data
// directory and fills it.
TEST_F(ExchangeE2E, TheManualPagesExamplesRunAsWritten) {
    fixture();
    std::ifstream page(std::string(GEDAN_SOURCE_DIR) + "/doc/gedan.1");
    std::vector<std::string> examples;
    bool in_examples = false, in_lines = false;
    // The examples are the lines between .nf and .fi in the section BEISPIELE; the next .SH
    // heading ends the search.
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) in_examples = line == ".SH BEISPIELE";
        else if (in_examples && line == ".nf") in_lines = true;
        else if (in_examples && line == ".fi") in_lines = false;
        else if (in_lines) examples.push_back(line);
    }
    // A page that could not be opened or a renamed heading would leave the list empty, and the
    // loop below would then run no example at all.
    ASSERT_FALSE(examples.empty());
    const std::string work = home() + "/../beispiele", fresh = home() + "/../neu";
    // Only the working directory is made here. The one that stands for /tmp/neu is left out on
    // purpose: the import has to create it.
    std::filesystem::create_directory(work);
    auto replace_all = [](std::string s, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text, so a replacement that contains the sought
        // text is not replaced again.
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
        return s;
    };
    for (const std::string& example : examples) {
        std::string line = replace_all(replace_all(example, "\\-", "-"), "/tmp/neu", quoted(fresh));
        // The blank in front lets a "gedan" at the start of the line match too. With blanks on
        // both sides only the command itself is replaced, not a file name that contains the word.
        line = replace_all(" " + line, " gedan ", " " + quoted(GEDAN_BINARY) + " ");
        // GEDAN_HOME is exported so that it holds for every command of an example, and an example
        // that sets its own value still overrides it. The output is collected in a file, which
        // leaves only the status to compare.
        CommandResult r = run_command({"/bin/sh", "-c",
                                       "export GEDAN_HOME=" + quoted(home()) + "; cd " + quoted(work) + " &&" + line +
                                           " >>" + quoted(work + "/ausgabe") + " 2>&1; echo $?"});
        EXPECT_EQ(r.output, "0\n") << example;
    }
    EXPECT_TRUE(std::filesystem::exists(work + "/notizen.md"));
    EXPECT_EQ(std::filesystem::file_size(fresh + "/GEDANKEN.TEL"), 3u * 226);
    // The new data directory must be open to its owner alone: exactly 0700, so 0755 would fail.
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}
