// The command interpreter of backup and restore: copies with wildcards into
// directories and onto files, copies that fail and leave the old target
// whole, the directory listing, drives that are not there, and the console
// the output appears on.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include "backup/console.h"
#include "backup/interpreter.h"
#include "platform/files/bulk_files.h"
#include "platform/files/dos_copy.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "toolkit_cleanup.h"

namespace {

using namespace std::string_literals;

class InterpreterTest : public TempHome {
protected:
    std::string drive_a;  // host directory of A:

    void SetUp() override {
        // The base set-up has to come first, because the directory for A: is made below root.
        TempHome::SetUp();
        drive_a = root + "/stick";
        mkdir(drive_a.c_str(), 0700);
        setenv("GEDAN_DRIVE_A", drive_a.c_str(), 1);
        dos_init();
    }

    // Hands back the text a command prints, which most checks compare whole. The error code and
    // the copy count come through the optional pointer. The text goes into a string here, so no
    // screen is needed.
    std::string run(const std::string& line, CommandOutcome* outcome = nullptr) {
        std::string output;
        CommandOutcome o = interpret_command(line, output);
        if (outcome) *outcome = o;
        return output;
    }

    // Sets a file's change time to a fixed local moment.
    static void set_time(const std::string& host, int year, int mon, int day, int hour, int min) {
        struct tm t {};
        // struct tm counts years from 1900 and months from 0, so December 1994 is stored as 94 and
        // 11.
        t.tm_year = year - 1900;
        t.tm_mon = mon - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = min;
        // With -1, mktime works out itself whether summer time applies. A July time of 23:59
        // therefore stays 23:59 local time instead of moving by an hour.
        t.tm_isdst = -1;
        struct timespec times[2];
        // The first entry is the access time, the second the change time that copies and listings
        // are checked against.
        times[0].tv_sec = times[1].tv_sec = mktime(&t);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, host.c_str(), times, 0);
    }
};

TEST_F(InterpreterTest, CopyTakesEveryFileTheAtPatternMatches) {
    for (const char* name : {"AT.N0", "AT.N1", "at.n15", "AT.NRT", "AT.N123", "ATX.N1", "GEDANKEN.TEL"})
        put(home + "/" + name, std::string("bytes of ") + name + "\r\n\x1a");
    CommandOutcome o;
    std::string out = run("copy C:\\at.n?? A:\\", &o);
    // Each ? stands for one character or none, so N0, N15 and NRT match, while N123 is too long
    // and ATX is another name. Case is ignored in matching and names are shown in capitals, yet
    // at.n15 comes last, as small letters sort after capitals in the host names.
    EXPECT_EQ(out,
              "C:\\AT.N0\r\nC:\\AT.N1\r\nC:\\AT.NRT\r\nC:\\AT.N15\r\n"
              "        4 Datei(en) kopiert\r\n");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.files_copied, 4);
    // The copy keeps the host spelling: at.n15 arrives in small letters although the output showed
    // capitals.
    EXPECT_EQ(listing(drive_a), (std::vector<std::string>{"AT.N0", "AT.N1", "AT.NRT", "at.n15"}));
    // The contents end in 0x1A, the old DOS end-of-file mark. A copy that stopped at that byte
    // would fail this comparison.
    for (const char* name : {"AT.N0", "AT.N1", "at.n15", "AT.NRT"})
        EXPECT_EQ(get(drive_a + "/" + name), get(home + "/" + name)) << name;
}

TEST_F(InterpreterTest, CopyReplacesAnExistingTargetWholeAndKeepsTheDate) {
    put(home + "/GEDANKEN.TEL", std::string(3000, 'n'));
    set_time(home + "/GEDANKEN.TEL", 1994, 12, 24, 18, 5);
    // The old target is longer than the source, so bytes left over from it would show up: 3000 are
    // expected, not 5000. Its name differs in case to prove that the copy finds it and does not
    // add a second file.
    put(drive_a + "/gedanken.tel", std::string(5000, 'o'));
    chmod((drive_a + "/gedanken.tel").c_str(), 0640);
    EXPECT_EQ(run("copy C:\\gedanken.tel A:\\"), "C:\\GEDANKEN.TEL\r\n        1 Datei(en) kopiert\r\n");
    EXPECT_EQ(get(drive_a + "/gedanken.tel"), std::string(3000, 'n')) << "the existing name is replaced";
    EXPECT_EQ(listing(drive_a), std::vector<std::string>{"gedanken.tel"});
    struct stat st {};
    ASSERT_EQ(stat((drive_a + "/gedanken.tel").c_str(), &st), 0);
    // The permissions come from the replaced target, whereas the change time comes from the
    // source.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    struct stat src {};
    ASSERT_EQ(stat((home + "/GEDANKEN.TEL").c_str(), &src), 0);
    EXPECT_EQ(st.st_mtime, src.st_mtime);

    // A file as the target, in a directory, and onto itself.
    mkdir((home + "/TOOLS").c_str(), 0700);
    EXPECT_EQ(run("copy A:\\GEDANKEN.TEL C:\\TOOLS\\KOPIE.TEL"), "A:\\GEDANKEN.TEL\r\n        1 Datei(en) kopiert\r\n");
    EXPECT_EQ(get(home + "/TOOLS/KOPIE.TEL"), std::string(3000, 'n'));
    // Copying a file onto itself must be noticed before anything is written; the file keeps its
    // 3000 bytes and the count is 0.
    EXPECT_EQ(run("copy A:\\gedanken.tel A:\\"),
              "A:\\GEDANKEN.TEL\r\nDie Datei kann nicht auf sich selbst kopiert werden!\r\n"
              "        0 Datei(en) kopiert\r\n");
    EXPECT_EQ(get(drive_a + "/gedanken.tel"), std::string(3000, 'n'));
}

TEST_F(InterpreterTest, FailuresNameTheirCauseInGerman) {
    struct Case {
        std::string line;
        int error;
        std::string output;
    };
    // The source exists, so the copies from C: to Q: and to FEHLT can fail at their target alone.
    put(home + "/GEDANKEN.TEL", "cards");
    const std::vector<Case> cases = {
        {"copy C:\\gedanken.tel Q:\\", 71,
         "C:\\GEDANKEN.TEL\r\nIhr Laufwerk ist nicht bereit!\r\n        0 Datei(en) kopiert\r\n"},
        {"copy Q:\\gedanken.tel C:\\", 71,
         "Q:\\GEDANKEN.TEL\r\nIhr Laufwerk ist nicht bereit!\r\n        0 Datei(en) kopiert\r\n"},
        {"copy A:\\at.n?? C:\\", 53, "A:\\AT.N??\r\nDie Datei ist nicht vorhanden!\r\n        0 Datei(en) kopiert\r\n"},
        {"copy C:\\gedanken.tel A:\\FEHLT\\", 76,
         "C:\\GEDANKEN.TEL\r\nDas Verzeichnis existiert nicht!\r\n        0 Datei(en) kopiert\r\n"},
        {"dir Q:\\", 71, "Ihr Laufwerk ist nicht bereit!\r\n"},
        {"dir A:\\FEHLT\\*.*", 76, "Das Verzeichnis existiert nicht!\r\n"},
        {"format A:", 53, "Befehl oder Dateiname nicht gefunden\r\n"},
    };
    // Failed copies still print the name and a count of 0, while dir and an unknown command print
    // just the message. Code 53 covers both a missing file and an unknown command, so the text is
    // compared as well.
    for (const Case& c : cases) {
        CommandOutcome o;
        EXPECT_EQ(run(c.line, &o), c.output) << c.line;
        EXPECT_EQ(o.error, c.error) << c.line;
    }
    EXPECT_EQ(listing(drive_a), std::vector<std::string>{});
}

// A small file system that cannot hold the new copy beside the old one:
// the copy fails as "disk full" and the old backup stays byte for byte.
int copy_onto_full_file_system(const std::string& mount_point, const std::string& home) {
    // With blocks of 4096 bytes, an 8k file system has two, and 5000 bytes take both. The 3000 new
    // bytes then find no room, although 8000 is less than 8192.
    const std::string old_backup(5000, 'o');
    std::ofstream(mount_point + "/GEDANKEN.TEL", std::ios::binary) << old_backup;
    std::ofstream(home + "/GEDANKEN.TEL", std::ios::binary) << std::string(3000, 'n');
    std::ofstream(mount_point + "/.gedan-999999999-Ab12Cd", std::ios::binary) << "left by a copy killed mid-way";
    dos_init();
    std::string output;
    CommandOutcome o = interpret_command("copy C:\\gedanken.tel A:\\", output);
    // Each check returns its own number, since the caller receives a single int and prints it to
    // show which step failed.
    if (o.error != 61) return 1;
    if (output != "C:\\GEDANKEN.TEL\r\nDie Diskette ist voll!\r\n        0 Datei(en) kopiert\r\n") return 2;
    std::ifstream in(mount_point + "/GEDANKEN.TEL", std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}) != old_backup) return 3;
    std::vector<std::string> left;
    if (dos_match_files("A:\\*.*", left) != 0 || left != std::vector<std::string>{"GEDANKEN.TEL"}) return 4;
    if (find_first("A:\\.gedan-*") != 0) return 5;  // neither the stale nor the new temporary
    return 0;
}

TEST_F(InterpreterTest, CopyOntoAFullFileSystemLeavesTheOldTarget) {
    int result = on_small_file_system(drive_a, "8k", [&] { return copy_onto_full_file_system(drive_a, home); });
    // This value means the file system could not be set up, so the test is skipped rather than
    // counted as a failed copy.
    if (result == kNoSmallFileSystem) GTEST_SKIP() << "no mount namespace here to make a small file system in";
    EXPECT_EQ(result, 0) << "step that failed";
}

TEST_F(InterpreterTest, CopyStoppedByTheKernelOrWriteProtectionKeepsTheTarget) {
    put(home + "/GEDANKEN.TEL", std::string(100000, 'n'));
    put(drive_a + "/GEDANKEN.TEL", "old backup");
    // The limit cuts the 100000-byte copy off at 4096 bytes. The interpreter reports this with 61,
    // the same code as a full disk.
    int error = with_file_size_limit(4096, [] {
        std::string output;
        return interpret_command("copy C:\\GEDANKEN.TEL A:\\", output).error;
    });
    EXPECT_EQ(error, 61);
    EXPECT_EQ(get(drive_a + "/GEDANKEN.TEL"), "old backup");
    EXPECT_EQ(listing(drive_a), std::vector<std::string>{"GEDANKEN.TEL"});

    // Without write permission on the directory, no new file can be created beside the old one.
    // The copy runs as an ordinary user because root is not bound by these permission bits.
    chmod(drive_a.c_str(), 0500);
    error = as_ordinary_user([] {
        std::string output;
        CommandOutcome o = interpret_command("copy C:\\GEDANKEN.TEL A:\\", output);
        // Returning 1 when the message is absent lets the single number check both text and code.
        // The bytes 0x84 and 0x81 are ä and ü in code page 437.
        return output.find("Der Datentr\x84ger ist schreibgesch\x81tzt!") != std::string::npos ? o.error : 1;
    });
    EXPECT_EQ(error, 70);
    EXPECT_EQ(get(drive_a + "/GEDANKEN.TEL"), "old backup");
}

// Whichever step of the replacement fails, the old backup stays and no new
// file is left beside it.
TEST_F(InterpreterTest, CopyFailingAtAnyStepLeavesTheOldTarget) {
    put(home + "/GEDANKEN.TEL", std::string(70000, 'n'));
    put(drive_a + "/GEDANKEN.TEL", "old backup");
    for (ReplaceStep step :
         {ReplaceStep::create, ReplaceStep::reserve, ReplaceStep::write, ReplaceStep::sync, ReplaceStep::rename}) {
        SCOPED_TRACE(int(step));
        // The fault hits the first use of the step. At rename the new file is already fully
        // written, so that round also shows that a finished temporary file is removed.
        replace_inject_fault_at(step, 1, EIO);
        std::string out = run("copy C:\\gedanken.tel A:\\");
        // The fault is cleared before the checks, so that it cannot reach later file operations.
        replace_inject_fault(0, 0);
        EXPECT_EQ(out, "C:\\GEDANKEN.TEL\r\n"s + "Fehler bei Peripherieger\x84t!\r\n        0 Datei(en) kopiert\r\n");
        EXPECT_EQ(get(drive_a + "/GEDANKEN.TEL"), "old backup");
        EXPECT_EQ(listing(drive_a), std::vector<std::string>{"GEDANKEN.TEL"});
    }
}

TEST_F(InterpreterTest, DirListsNamesSizesDatesAndTheFreeBytes) {
    put(drive_a + "/GEDANKEN.TEL", std::string(2260, 'x'));
    put(drive_a + "/AT.N1", std::string(512, 'x'));
    // An unfinished copy must not appear in the listing, nor in its count or byte total.
    put(drive_a + "/.gedan-Zz9yX8", "unfinished");
    put(drive_a + "/Langer Name.text", "1");
    mkdir((drive_a + "/ALT").c_str(), 0700);
    set_time(drive_a + "/GEDANKEN.TEL", 2026, 12, 24, 10, 30);
    set_time(drive_a + "/AT.N1", 1994, 1, 2, 9, 5);
    set_time(drive_a + "/Langer Name.text", 2001, 7, 8, 23, 59);
    set_time(drive_a + "/ALT", 2020, 2, 29, 0, 0);
    // A fixed figure for the free space keeps the last line independent of the host's disk.
    dos_inject_disk_free('A', 1213952);
    // The count of 4 includes the directory ALT, but the total covers the files alone: 512 + 2260
    // + 1 = 2773. The long name does not fit the 8+3 columns and is printed as it stands.
    EXPECT_EQ(run("dir A:\\"),
              " Datenträger in Laufwerk A hat keine Bezeichnung\r\n"
              " Verzeichnis von A:\\\r\n"
              "\r\n"
              "ALT          <DIR>          29.02.20   0:00\r\n"
              "AT       N1             512 02.01.94   9:05\r\n"
              "GEDANKEN TEL          2.260 24.12.26  10:30\r\n"
              "Langer Name.text              1 08.07.01  23:59\r\n"
              "        4 Datei(en)          2.773 Bytes\r\n"
              "                         1.213.952 Bytes frei\r\n"_cp);
    EXPECT_EQ(current_drive(), "C:");
    // With a pattern, the count and total cover just the matching file, and a small drive letter
    // works too.
    std::string pattern = run("dir a:\\*.tel");
    EXPECT_NE(pattern.find("GEDANKEN TEL"), std::string::npos);
    EXPECT_EQ(pattern.find("AT       N1"), std::string::npos);
    EXPECT_NE(pattern.find("        1 Datei(en)          2.260 Bytes"), std::string::npos);
}

TEST_F(InterpreterTest, NumbersGetGermanThousandsDots) {
    // Dots are set every three digits from the right and the sign is not counted, so 999 stays
    // bare and -2048 becomes -2.048.
    const std::vector<std::pair<long long, std::string>> cases = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {1213952, "1.213.952"}, {-2048, "-2.048"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(grouped_number(n), text) << n;
}

// Adds the headless screen and the toolkit, for commands whose output goes to the console instead
// of into a string.
class ConsoleTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        headless_reset();
        toolkit_open();
        // The console is a global that outlives a test; a fresh one keeps the state of an earlier
        // test from carrying over.
        console = Console{};
    }
    void TearDown() override {
        // Whatever is still open is closed while the toolkit is running, and the home directory
        // goes last.
        close_everything_open();
        toolkit_close();
        InterpreterTest::TearDown();
    }
};

TEST_F(ConsoleTest, OutputRunsAsATeletypeAndScrollsAtTheBottom) {
    // Filling the screen with another character and colour first shows that cls resets both, down
    // to row 25.
    fill_area(1, 1, 25, 80, 'X', 0x1F);
    run_command_line("cls");
    EXPECT_EQ(headless_row(1), std::string(80, ' '));
    EXPECT_EQ(headless_row_attrs(25)[0], 0x07);
    run_command_line("echo Kopiere");
    EXPECT_EQ(headless_row(1).substr(0, 8), "Kopiere ");
    EXPECT_EQ(headless_row_attrs(1)[0], 0x07);
    for (int i = 1; i <= 30; ++i) run_command_line("echo Zeile " + std::to_string(i));
    // 31 lines written, the cursor on the empty 32nd: 7 lines went off the top.
    EXPECT_EQ(headless_row(1).substr(0, 8), "Zeile 7 ");
    EXPECT_EQ(headless_row(24).substr(0, 9), "Zeile 30 ");
    EXPECT_EQ(headless_row(25), std::string(80, ' '));
    // The text starts on the empty row 25. After 80 characters it wraps and scrolls once, and the
    // line end scrolls again, which leaves 80 in row 23, the other 20 in row 24 and row 25 empty.
    run_command_line("echo " + std::string(100, 'w'));
    EXPECT_EQ(headless_row(23), std::string(80, 'w'));
    EXPECT_EQ(headless_row(24).substr(0, 21), std::string(20, 'w') + " ");
    EXPECT_EQ(headless_row(25), std::string(80, ' '));
}

}  // namespace
