// The export: what each format holds of the cards, the memo and the notebook,
// what it leaves out, where it goes, and the round trip through the import.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "exchange/card_csv.h"
#include "exchange/exchange_support.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/files/bulk_files.h"
#include "platform/temp_home.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

// These tests run the export and import commands in the test process, with both output streams
// captured, and check the exit status, the messages and the files left on disk. A test puts raw
// data files into a temporary home, runs an export to the captured stream or to a target path, and
// compares the result with literal text or with a second export. GEDAN_HOME selects the data
// directory, so tests that need another one change the variable before the next command. Faults
// are injected into the replacing of a target file and are switched off again after the run.
std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Shared ground for the export tests. The helpers keep status, output and messages together, so a
// failed expectation can print the message that explains it.
class Export : public TempHome {
protected:
    // An empty target sends the document to the captured stream, so it arrives in the result's
    // out. With a target, out is expected to stay empty and the test reads the file instead.
    CommandRun export_to(const std::string& format, const std::string& target = "") {
        return run_captured(
            [&](std::FILE* out, std::FILE* err) { return run_export_command(format, target, out, err); });
    }
    // Reads the file into the data directory GEDAN_HOME names at that moment. A round trip
    // therefore has to change the variable between its export and its import.
    CommandRun import(const std::string& path) {
        return run_captured(
            [&](std::FILE* out, std::FILE* err) { return run_card_import_command(path, false, out, err); });
    }

    // A small data directory: three cards (one never written), a memo, two chapters.
    void fixture() {
        // The three records cover different gaps: the first has a blank second line and trailing
        // blanks after the quote, the second consists of zero bytes, and the third has text but no
        // date. Numbers go by position in the file, so the zero record still takes number 2.
        put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Äpfel, Birnen"_cp, "", "sagte \"ja\"  "}) +
                                        std::string(card_record_size, '\0') + card_record("", {"ohne Datum"}));
        // The memo file is fifteen text lines followed by the date, month first, and the time.
        // Blank lines are stored as a single blank, and the twelve after the third line must
        // vanish from the export while the one between the texts stays.
        put(home + "/AT.NRT", crlf_lines({"Memo-Zeile 1", " ", "Memo ≡ 3"_cp, " ", " ", " ", " ", " ", " ", " ", " ",
                                          " ", " ", " ", " ", "05-24-1993", "10:15:00"}));
        // The first line holds the number of the last chapter, and the titles follow from chapter
        // 1 on. Chapter 2 has a blank title and gets no file, so it stands for an empty chapter in
        // the middle.
        put(home + "/AT.N0", crlf_lines({" 3", "Briefe", " ", "Größe"_cp}));
        std::vector<std::string> chapter(32, " ");
        chapter[0] = "Seite eins";
        chapter[16] = "Seite zwei, Zeile 2";  // page 2 is lines 16-30
        chapter[31] = " ";
        put(home + "/AT.N1", crlf_lines(chapter));
        // The line has 12 + 70 = 82 characters. Cut at 66, it keeps the 12 of the words and 54 of
        // the x, the count the JSON and Markdown tests look for.
        put(home + "/AT.N3", crlf_lines({"Kapitel drei" + std::string(70, 'x')}));
    }
};

TEST_F(Export, CsvHasAHeaderAndOneRowPerCardQuotedWhereNeeded) {
    fixture();
    CommandRun r = export_to("csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A field is quoted only when it holds a comma or a quote, and inner quotes are doubled.
    // Trailing blanks are gone before the closing quote, and the zero record remains as a row with
    // nothing but its number, so later cards keep theirs.
    EXPECT_EQ(r.out,
              "Nummer,Datum,Wochentag,Zeile 1,Zeile 2,Zeile 3,Zeile 4\r\n"
              "1,24.05.1993,Mo,\"Äpfel, Birnen\",,\"sagte \"\"ja\"\"\",\r\n"
              "2,,,,,,\r\n"
              "3,,,ohne Datum,,,\r\n");
}

TEST_F(Export, JsonHoldsCardsMemoAndNotebookWithoutTrailingBlanksLinesOrPages) {
    fixture();
    CommandRun r = export_to("json");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each entry is a fragment searched for on its own, so the test fixes the content and inner
    // layout of the parts but not their order in the document. Chapter 2 must appear with empty
    // arrays, though it has no file.
    const char* expected[] = {
        "{\"nummer\": 1, \"datum\": \"24.05.1993\", \"datum_iso\": \"1993-05-24\", \"wochentag\": \"Mo\", "
        "\"zeilen\": [\"Äpfel, Birnen\", \"\", \"sagte \\\"ja\\\"\"]}",
        "{\"nummer\": 2, \"datum\": \"\", \"datum_iso\": null, \"wochentag\": \"\", \"zeilen\": []}",
        "\"memo\": {\n    \"zeilen\": [\"Memo-Zeile 1\", \"\", \"Memo ≡ 3\"],\n    \"datum\": \"05-24-1993\",\n"
        "    \"datum_iso\": \"1993-05-24\",\n    \"uhrzeit\": \"10:15:00\"\n  }",
        "\"geometrie\": {\"bildschirmzeilen\": 25, \"seiten_pro_kapitel\": 18, \"zeilen_pro_seite\": 15, "
        "\"zeichen_pro_zeile\": 66},\n    \"letztes_kapitel\": 3,",
        "\"titel\": \"Briefe\",\n        \"zeilen\": [\"Seite eins\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
        "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"Seite zwei, Zeile 2\"],\n        \"seiten\": [\n"
        "          {\"seite\": 1, \"zeilen\": [\"Seite eins\"]},\n"
        "          {\"seite\": 2, \"zeilen\": [\"\", \"Seite zwei, Zeile 2\"]}\n        ]",
        "\"titel\": \"\",\n        \"zeilen\": [],\n        \"seiten\": []",
        // a line beyond 66 characters is cut where the editor cuts it
        "\"titel\": \"Größe\",\n        \"zeilen\": [\"Kapitel drei",
    };
    for (const char* e : expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;
    // Exactly 54 x followed by the closing quote show where the line is cut. The next check, that
    // 55 in a row occur nowhere, also covers the page lists.
    EXPECT_NE(r.out.find("\"Kapitel drei" + std::string(54, 'x') + "\"]"), std::string::npos);
    EXPECT_EQ(r.out.find(std::string(55, 'x')), std::string::npos);
}

TEST_F(Export, MarkdownShowsCardsUnderTheirDatesAndChaptersWithTheirPages) {
    fixture();
    CommandRun r = export_to("md");
    EXPECT_EQ(r.status, 0) << r.err;
    // Unlike CSV and JSON, Markdown leaves out what is empty: card 2, chapter 2 and the blank
    // third page of chapter 1. The count still includes the missing card, hence 1/3 and then 3/3.
    // The memo's date is turned from month first into the German order.
    EXPECT_EQ(r.out,
              "# Gedankenbox\n\n"
              "## Mo: 24.05.1993 (1/3)\n\n```\nÄpfel, Birnen\n\nsagte \"ja\"\n```\n\n"
              "## ohne Datum (3/3)\n\n```\nohne Datum\n```\n\n"
              "# Memo\n\nStand: 24.05.1993 10:15:00\n\n```\nMemo-Zeile 1\n\nMemo ≡ 3\n```\n\n"
              "# Notizbuch\n\n"
              "## Kapitel 1: Briefe\n\n### Seite 1\n\n```\nSeite eins\n```\n\n"
              "### Seite 2\n\n```\n\nSeite zwei, Zeile 2\n```\n\n"
              "## Kapitel 3: Größe\n\n### Seite 1\n\n```\nKapitel drei" +
                  std::string(54, 'x') + "\n```\n");
}

TEST_F(Export, AChapterWrittenOnAFiftyRowScreenIsExportedWhole) {
    // 18 pages of 42 lines: text on line 300 and on the last line, 756; the
    // file's line 757 is beyond what the program reads.
    std::vector<std::string> chapter(757, " ");
    chapter[299] = "Zeile 300";
    chapter[755] = "Zeile 756";
    chapter[756] = "Zeile 757";
    put(home + "/AT.N1", crlf_lines(chapter));
    CommandRun json = export_to("json");
    EXPECT_NE(json.out.find("{\"seite\": 20, \"zeilen\": [\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
                            "\"\", \"\", \"\", \"\", \"\", \"\", \"Zeile 300\"]}"),
              std::string::npos)
        << json.out;
    // Index 755 lies on page 51, well past the 18 pages of the small geometry. The closing bracket
    // in the search text proves that no further page follows it.
    EXPECT_NE(json.out.find("\"Zeile 756\"]}\n        ]"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("Zeile 757"), std::string::npos);
    CommandRun md = export_to("md");
    EXPECT_NE(md.out.find("### Seite 20\n\n```\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nZeile 300\n```"), std::string::npos)
        << md.out;
    EXPECT_NE(md.out.find("### Seite 51\n\n```\n\n\n\n\n\nZeile 756\n```\n"), std::string::npos);
}

// Titles are ordinary Markdown text, so their marks need a backslash. Chapter lines stand in a
// fence instead, which has to be longer than a run of backticks inside it: three in the text make
// a fence of four. The chapter appears although the first line of AT.N0 says 0.
TEST_F(Export, MarkdownKeepsMarksInTitlesAndFencesLiteral) {
    put(home + "/AT.N0", crlf_lines({" 0", "*wichtig* #1"}));
    put(home + "/AT.N1", crlf_lines({"```", "Code"}));
    CommandRun r = export_to("md");
    EXPECT_NE(r.out.find("## Kapitel 1: \\*wichtig\\* \\#1\n\n### Seite 1\n\n````\n```\nCode\n````\n"),
              std::string::npos)
        << r.out;
}

// A mistyped GEDAN_HOME in a nightly export must not replace yesterday's
// file by an empty document.
TEST_F(Export, AMissingDataDirectoryIsToldAndNothingIsWritten) {
    const std::string target = root + "/export.csv";
    put(target, "die alte Ausgabe");
    std::string gone = root + "/nirgends";
    setenv("GEDAN_HOME", gone.c_str(), 1);
    for (const char* format : {"csv", "json", "md"}) {
        // Both destinations are tried in each format. The target already exists, so a command that
        // opened it before checking the data directory would show up as lost content.
        for (const std::string& to : {std::string(), target}) {
            CommandRun r = export_to(format, to);
            EXPECT_EQ(r.status, 1) << format << to;
            EXPECT_EQ(r.err, "gedan: Das Datenverzeichnis " + gone + " gibt es nicht; es wurde nichts exportiert.\n");
            EXPECT_EQ(r.out, "") << format;
        }
    }
    EXPECT_EQ(get(target), "die alte Ausgabe");
    EXPECT_FALSE(exists(gone));  // only read: nothing is created
    // The counterpart: a data directory that exists but holds no cards is no error and gives the
    // header line alone.
    setenv("GEDAN_HOME", home.c_str(), 1);
    EXPECT_EQ(export_to("csv").out,
              "Nummer,Datum,Wochentag,Zeile 1,Zeile 2,Zeile 3,Zeile 4\r\n");  // an empty one is empty
}

TEST_F(Export, AFileTargetIsReplacedOnlyByTheCompleteExport) {
    fixture();
    const std::string target = root + "/export.csv";
    put(target, "die alte Ausgabe");
    CommandRun r = export_to("csv", target);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The file must hold the same bytes as the stream, so the destination has no influence on the
    // document.
    EXPECT_EQ(get(target), export_to("csv").out);

    put(target, "die alte Ausgabe");
    // Taken after the old target is put back, so that a temporary left by any of the failing steps
    // shows up as an extra name in the comparison.
    const std::vector<std::string> before = listing(root);
    for (int step : {1, 2, 3, 4, 5}) {  // creation, reservation, write, sync, rename
        replace_inject_fault(step, EIO);
        r = export_to("csv", target);
        // The fault is cleared before the checks, so that it cannot reach into a later command.
        replace_inject_fault(0, 0);
        EXPECT_EQ(r.status, 1) << step;
        EXPECT_EQ(r.err, "gedan: " + target + ": Ein- oder Ausgabefehler des Datenträgers.\n") << step;
        EXPECT_EQ(get(target), "die alte Ausgabe") << step;
        EXPECT_EQ(listing(root), before) << step;  // no new file left beside it
    }
}

// Thousands of cards are formatted in blocks side by side: the rows still
// come in the card file's order, a short last record among them, and a
// write that fails in the middle leaves the old file.
TEST_F(Export, ManyCardsKeepTheirOrderAndAFailedWriteInTheMiddleKeepsTheOldFile) {
    // Every thousandth card gets an umlaut, a comma and quotes, so nine rows differ in length from
    // their neighbours and need both conversion and quoting. A block joined in the wrong place
    // would shift the numbers against the texts.
    const int n = 9000;
    std::string cards, expected = "Nummer,Datum,Wochentag,Zeile 1,Zeile 2,Zeile 3,Zeile 4\r\n";
    for (int i = 1; i <= n; ++i) {
        const std::string text = i % 1000 == 0 ? "Käse, \"alt\"" : "Karte " + std::to_string(i);
        cards += card_record("24.05.1993", {cp437::from_utf8(text)});
        const std::string field = i % 1000 == 0 ? "\"Käse, \"\"alt\"\"\"" : text;
        expected += std::to_string(i) + ",24.05.1993,Mo," + field + ",,,\r\n";
    }
    // The last record is cut from 226 to 150 bytes. Date and first line take 10 + 54 = 64 bytes,
    // so its text survives, and the row must appear as number 9001 with the missing lines empty.
    put(home + "/GEDANKEN.TEL", cards + card_record("25.05.1993", {"Rest"}).substr(0, 150));
    expected += std::to_string(n + 1) + ",25.05.1993,Di,Rest,,,\r\n";
    EXPECT_EQ(export_to("csv").out, expected);

    const std::string target = root + "/export.csv";
    EXPECT_EQ(export_to("csv", target).status, 0);
    EXPECT_EQ(get(target), expected);
    put(target, "die alte Ausgabe");
    // Two writes go through before the third fails, so part of the new content has been written by
    // then. The old target has to survive that as well, which a fault at the first write would not
    // show.
    replace_inject_fault_at(ReplaceStep::write, 3, EIO);  // the middle of nearly 1 MB
    CommandRun r = export_to("csv", target);
    replace_inject_fault_at(ReplaceStep::write, 0, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(get(target), "die alte Ausgabe");
}

// Renaming a finished file over a pipe or a device would destroy it and give its reader nothing.
// Such targets are opened and written directly, so the checks cover the bytes received and the
// kind of file left behind.
TEST_F(Export, APipeOrADeviceIsWrittenAsAStreamNotReplaced) {
    fixture();
    const std::string expected = export_to("json").out;
    const std::string fifo = root + "/rohr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reading end open first, without waiting; the document fits the pipe.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The export runs to its end in this same thread before anything is read. A document larger
    // than the pipe's buffer would block the write for good, so the test stops here instead of
    // hanging.
    ASSERT_LT(expected.size(), 65536u);
    CommandRun r = export_to("json", fifo);
    std::string received;
    char buf[4096];
    // The loop ends when read gives 0, which happens once the buffer is empty and the export has
    // closed its end.
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) received.append(buf, size_t(n));
    close(reader);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(received, expected);
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // still the pipe, not a file renamed over it

    // /dev/null accepts everything, while /dev/full fails each write with ENOSPC. The second case
    // shows that a failing stream is reported with the target's name and status 1.
    const struct {
        const char* target;
        int status;
        std::string err;
    } devices[] = {
        {"/dev/null", 0, ""},
        {"/dev/full", 1, "gedan: /dev/full: Der Datenträger ist voll.\n"},
    };
    for (const auto& d : devices) {
        r = export_to("csv", d.target);
        EXPECT_EQ(r.status, d.status) << d.target;
        EXPECT_EQ(r.err, d.err) << d.target;
        EXPECT_EQ(r.out, "") << d.target;
    }
}

// A link another user planted in /tmp would otherwise let the export
// replace whatever it names; a link in the data directory is the user's own.
TEST_F(Export, APlantedLinkIsRefusedALinkInTheDataDirectoryIsFollowed) {
    // Only root may hand a link to another owner with lchown, and the test depends on that foreign
    // owner.
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root";
    fixture();
    const std::string sticky = root + "/tmp", victim = root + "/victim";
    mkdir(sticky.c_str(), 0700);
    // The mode is set by a separate chmod because mkdir applies the umask, which would take away
    // the write permission for others that makes the directory resemble /tmp.
    chmod(sticky.c_str(), 01777);
    put(victim, "precious");
    ASSERT_EQ(symlink(victim.c_str(), (sticky + "/x.json").c_str()), 0);
    ASSERT_EQ(lchown((sticky + "/x.json").c_str(), 12345, 12345), 0);
    CommandRun r = export_to("json", sticky + "/x.json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "gedan: " + sticky + "/x.json: Der Zugriff ist nicht erlaubt.\n");
    EXPECT_EQ(get(victim), "precious");
    EXPECT_EQ(listing(sticky), std::vector<std::string>{"x.json"});

    // The data directory gets the same mode and the same foreign owner on its link. What differs
    // from the refused case is only the place, so the success shows that the exception belongs to
    // the data directory.
    chmod(home.c_str(), 01777);
    ASSERT_EQ(symlink(victim.c_str(), (home + "/export.json").c_str()), 0);
    ASSERT_EQ(lchown((home + "/export.json").c_str(), 12345, 12345), 0);
    r = export_to("json", home + "/export.json");
    EXPECT_EQ(r.status, 0) << r.err;
    // The link was followed, so the document is found in the file it names.
    EXPECT_EQ(get(victim), export_to("json").out);
}

// An export killed earlier left its temporary beside the target; the next
// export there removes it, and leaves another writer's alone.
TEST_F(Export, TheTargetDirectoryIsSweptOfEndedExports) {
    fixture();
    const std::string dir = root + "/out";
    mkdir(dir.c_str(), 0700);
    // The number in the name is the writer's process. This one lies above the largest process
    // number Linux gives out, so it cannot be running, while process 1 in the next name is. The
    // third name carries no number, so nothing can be concluded about its writer and it must stay.
    put(dir + "/.gedan-999999999-Ab12Cd", "half an export");
    put(dir + "/.gedan-1-Ab12Cd", "a running writer's");
    put(dir + "/.gedan-Ab12Cd", "not ours to judge");
    ASSERT_EQ(export_to("csv", dir + "/karten.csv").status, 0);
    EXPECT_EQ(listing(dir), (std::vector<std::string>{".gedan-1-Ab12Cd", ".gedan-Ab12Cd", "karten.csv"}));
}

// No export replaces one of the program's own files, however the target
// names it; other files in the data directory are written as any other.
TEST_F(Export, TheProgramsOwnFilesAreNeverATarget) {
    fixture();
    const std::string drive = root + "/stick";
    mkdir(drive.c_str(), 0700);
    setenv("GEDAN_DRIVE_A", drive.c_str(), 1);
    dos_init();
    std::vector<std::string> names = {"GEDANKEN.TEL", "GEDANKEN.INI", "GEDANKEN.BAK", "GEDANKEN.IMP", "AT.NRT",
                                      "PAX.INI",      "PAX.PRG",      "GEDAN.PKS",    "GEDANKEN.DRK", ".gedan.lock"};
    for (int n = 0; n <= 15; ++n) names.push_back("AT.N" + std::to_string(n));
    // Files the fixture made are kept and the others get a text naming them, so that each name
    // exists and a change to any of them is visible in the snapshot.
    for (const std::string& name : names)
        if (!exists(home + "/" + name)) put(home + "/" + name, "eigene Datei " + name + "\r\n");
    put(drive + "/GEDANKEN.TEL", "die Sicherung");
    symlink((home + "/AT.N3").c_str(), (root + "/link.md").c_str());
    // A hard link has nothing in its path that points to the card file. Only comparing the files
    // themselves can recognise it, unlike the symbolic links, which can be resolved.
    link((home + "/GEDANKEN.TEL").c_str(), (root + "/hard.csv").c_str());
    symlink(home.c_str(), (root + "/alias").c_str());
    struct Case {
        std::string target, own;
    };
    // These targets reach the files by detours, and own is the name the message must give whatever
    // the spelling. The last one does not exist on the drive, so there is no file to compare and
    // the name has to decide. The plain paths of every name are added below.
    std::vector<Case> cases = {
        {home + "/gedanken.tel", "GEDANKEN.TEL"},  // another case
        {home + "/At.Nrt", "AT.NRT"},
        {root + "/link.md", "AT.N3"},          // a link to it
        {root + "/hard.csv", "GEDANKEN.TEL"},  // the same file under another name
        {root + "/alias/PAX.INI", "PAX.INI"},  // a second path
        {root + "/alias/../home/./GEDANKEN.DRK", "GEDANKEN.DRK"},
        {drive + "/gedanken.tel", "GEDANKEN.TEL"},  // on a drive
        {drive + "/AT.N7", "AT.N7"},                // not there yet
    };
    for (const std::string& name : names) cases.push_back({home + "/" + name, name});
    // Records the names in the three directories and the contents of regular files. lstat keeps
    // links from being followed, so links and directories are entered by path alone.
    auto snapshot = [&] {
        std::vector<std::string> all;
        for (const std::string& dir : {home, drive, root})
            for (const std::string& f : listing(dir)) {
                struct stat st {};
                lstat((dir + "/" + f).c_str(), &st);
                all.push_back(dir + "/" + f + (S_ISREG(st.st_mode) ? "=" + get(dir + "/" + f) : ""));
            }
        return all;
    };
    const std::vector<std::string> before = snapshot();
    for (const Case& c : cases) {
        for (const char* format : {"csv", "json", "md"}) {
            SCOPED_TRACE(c.target + " " + format);
            CommandRun r = export_to(format, c.target);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "gedan: " + c.target + " ist die Datei " + c.own +
                                 " von gedan; der Export überschreibt sie nicht.\n");
            // Compared after each single run, so the trace names the target and format that
            // changed something. A temporary left behind would be noticed too, since new names
            // count.
            EXPECT_EQ(snapshot(), before);
        }
    }
    // The refusal goes by the file and not by its directory: another name beside the program's own
    // files is written normally.
    CommandRun r = export_to("md", home + "/BRIEF.TXT");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get(home + "/BRIEF.TXT"), export_to("md").out);
}

TEST_F(Export, ErrorsNameTheFileAndGiveStatusOne) {
    fixture();
    // An unknown format is a mistake in the call and gives 2, while a target that cannot be
    // written gives 1.
    const struct {
        std::string format, target, err;
        int status;
    } cases[] = {
        {"xml", "", "gedan: --export kennt die Formate csv, json und md, nicht \"xml\".\n", 2},
        {"csv", root + "/fehlt/aus.csv", "gedan: " + root + "/fehlt/aus.csv: Das Verzeichnis gibt es nicht.\n", 1},
    };
    for (const auto& c : cases) {
        CommandRun r = export_to(c.format, c.target);
        EXPECT_EQ(r.status, c.status) << c.format;
        EXPECT_EQ(r.err, c.err) << c.format;
    }
    // A file the user may not read is locked, not on a write-protected disk.
    chmod((home + "/AT.N3").c_str(), 0);
    // Mode 0 does not stop root, so the command has to run as an ordinary user. The function can
    // hand back only a number: it gives the status when the message is right and 100 when it is
    // not, so the one check after it covers both.
    int status = as_ordinary_user([&] {
        CommandRun denied = export_to("json");
        return denied.err == "gedan: " + home + "/AT.N3: Der Zugriff ist nicht erlaubt.\n" ? denied.status : 100;
    });
    EXPECT_EQ(status, 1);

    // A path that exists but is a regular file gets a different message from a missing directory.
    std::string file_home = root + "/datei";
    put(file_home, "kein Verzeichnis");
    setenv("GEDAN_HOME", file_home.c_str(), 1);
    CommandRun r = export_to("csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "gedan: Das Datenverzeichnis " + file_home + " ist nicht nutzbar.\n");
}

TEST_F(Export, TheRoundTripThroughTheImportGivesTheSameExport) {
    // Every CP437 byte somewhere in the lines; a day the calendar lacks, a
    // card never written, a blank card, and one with a trailing fragment.
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    std::vector<std::string> lines;
    // 256 bytes in pieces of 54 make five lines, the last with 40 bytes. Four fill the first card
    // and the fifth goes into the second.
    for (size_t at = 0; at < all.size(); at += card_line_size) lines.push_back(all.substr(at, card_line_size));
    std::string cards = card_record("24.05.1993", {lines[0], lines[1], lines[2], lines[3]}) +
                        card_record("24.05.1993", {lines[4], "  vorn", "\"Zitat\", Komma", "\t"});
    cards += card_record("31.02.1994", {"ein Tag, den es nicht gibt"});
    cards += std::string(card_record_size, '\0');
    cards += card_record("          ");
    // Cut to 200 bytes, the record ends within its fourth line, which starts at 10 + 3 * 54 = 172.
    // The word there is still complete and must come through.
    cards += card_record("31.12.1999", {std::string(54, 'x'), "", "", "ende_"}).substr(0, 200);
    put(home + "/GEDANKEN.TEL", cards);
    const std::string first = root + "/erste.csv", second = root + "/zweite.csv";
    ASSERT_EQ(export_to("csv", first).status, 0);

    std::string other = root + "/andere";
    mkdir(other.c_str(), 0700);
    // The import gets an empty data directory, so the second export can hold nothing but what came
    // out of the first CSV file.
    setenv("GEDAN_HOME", other.c_str(), 1);
    CommandRun r = import(first);
    ASSERT_EQ(r.status, 0) << r.err;
    // Six cards are counted, so the zero record and the blank one are imported as cards too;
    // dropping them would renumber those that follow.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "6 Karten hinzugefügt (gelesen als UTF-8).\n");
    ASSERT_EQ(export_to("csv", second).status, 0);
    EXPECT_EQ(get(second), get(first));
    EXPECT_NE(get(first).find("◙"), std::string::npos);  // the bytes of line ends are characters here
}

TEST_F(Export, FieldsASpreadsheetWouldEvaluateGetOneApostropheThatTheImportTakesOff) {
    // Every byte after zero to two apostrophes, followed by the end, a blank or a letter.
    std::vector<std::string> lines;
    for (const std::string& prefix : {std::string(), std::string("'"), std::string("''")})
        for (int b = 1; b < 256; ++b)
            for (const char* follow : {"", " y", "y"}) lines.push_back(prefix + char(b) + follow);
    std::string cards;
    for (size_t i = 0; i < lines.size(); i += card_line_count) {
        std::vector<std::string> four(lines.begin() + long(i), lines.begin() + long(std::min(lines.size(), i + 4)));
        cards += card_record("24.05.1993", four);
    }
    put(home + "/GEDANKEN.TEL", cards);
    const std::string first = root + "/erste.csv", second = root + "/zweite.csv";
    ASSERT_EQ(export_to("csv", first).status, 0);
    const std::string csv = get(first);
    for (const std::string& line : lines) {
        const std::string trimmed = rtrim(line);
        const size_t at = trimmed.find_first_not_of('\'');
        const char c = trimmed[at];
        // The rule is worked out here a second time, independently of the export. Leading
        // apostrophes are looked past, so '=y is written as ''=y and the import, taking off one,
        // restores the original. A plus or minus counts only with something other than a blank
        // behind it: -y gets the apostrophe, while - y and a lone minus do not.
        const bool formula =
            c == '=' || c == '@' || ((c == '+' || c == '-') && at + 1 < trimmed.size() && trimmed[at + 1] != ' ');
        const std::string field = cp437::to_utf8(trimmed);
        const bool quoted = field.find_first_of(",\"") != std::string::npos;
        std::string written = formula ? "'" + field : field;
        if (quoted) {
            std::string q = "\"";
            for (char ch : written) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            written = q + "\"";
        }
        // Number, date and weekday come first in a row, so a card line has a comma before it.
        // After it comes another comma, or the line end if it is the card's fourth.
        EXPECT_TRUE(csv.find("," + written + ",") != std::string::npos ||
                    csv.find("," + written + "\r\n") != std::string::npos)
            << field;
    }
    // Literal samples, so that a mistake in the rule computed above cannot hide the same mistake
    // in the export.
    EXPECT_NE(csv.find(",'=y,"), std::string::npos);
    EXPECT_NE(csv.find(",- y,"), std::string::npos);  // a list stays as it is
    EXPECT_NE(csv.find(",'-y,"), std::string::npos);

    mkdir((root + "/andere").c_str(), 0700);
    setenv("GEDAN_HOME", (root + "/andere").c_str(), 1);
    CommandRun r = import(first);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(export_to("csv", second).status, 0);
    EXPECT_EQ(get(second), csv);
    // Here even the card file must match byte for byte, which is a stronger check than equal
    // exports: it also proves that each line returned to its own place.
    EXPECT_EQ(get(root + "/andere/GEDANKEN.TEL"), cards);

    // Tabs and carriage returns from other programs' files, and a date.
    put(root + "/fremd.csv", std::string(card_csv_header) + "\r\n1,2026-12-25,,\"'\tTab\",\"'\rCR\",'=A1\r\n");
    mkdir((root + "/dritte").c_str(), 0700);
    setenv("GEDAN_HOME", (root + "/dritte").c_str(), 1);
    r = import(root + "/fremd.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    // The ISO date is turned into the card's form and the empty weekday is accepted. The tab
    // becomes eight blanks, and the carriage return splits its field into an empty line and CR, so
    // three fields fill four lines. One apostrophe is gone from each.
    EXPECT_EQ(get(root + "/dritte/GEDANKEN.TEL"), card_record("25.12.2026", {"        Tab", "", "CR", "=A1"}));
}

TEST_F(Export, JsonGivesNullForADateTheCalendarLacks) {
    // 2024 is a leap year, so the second date is real while the first is not. The original text is
    // kept under datum in both cases, and only datum_iso tells whether it is a valid day.
    put(home + "/GEDANKEN.TEL", card_record("31.02.1994", {"x"}) + card_record("29.02.2024", {"y"}));
    CommandRun r = export_to("json");
    EXPECT_NE(r.out.find("\"datum\": \"31.02.1994\", \"datum_iso\": null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"datum\": \"29.02.2024\", \"datum_iso\": \"2024-02-29\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"datum\": \"\",\n    \"datum_iso\": null"), std::string::npos) << r.out;  // no memo
}

}  // namespace
