// Nothing typed is lost and the terminal comes back as found, on the real
// binary under tmux: the shell's terminal modes around every way the
// program ends, hang-up and SIGTERM in the editor and the chapter menu, a
// second program on the same data directory, kill -9 during a save, a file
// size limit, an empty export, and unusual chapters opened and left.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "tmux_support.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program with its arguments as a command for script(1), which gives
// it a terminal of its own; standard error with the output.
std::string on_a_terminal(const std::string& args) { return std::string(GEDAN_BINARY) + " " + args + " 2>&1"; }

class SafetyE2E : public TmuxTest {
public:
    // For the ways of ending in the table below.
    using TmuxTest::keys;
    using TmuxTest::screen;
    using TmuxTest::wait_for;

protected:
    std::string notes() const { return home() + "/../notes"; }

    void SetUp() override {
        TmuxTest::SetUp();
        std::filesystem::create_directories(notes());
        write_file("PAX.INI", " 0\r\n01-02-1994\r\n 0\r\n");  // no first-start question
    }

    // gedan under a shell that notes the terminal's modes before and after
    // it, and its exit status; prefix runs before it (prlimit).
    void start_noted(std::vector<std::string> args = {}, std::vector<std::string> prefix = {},
                     std::vector<std::pair<std::string, std::string>> env = {}) {
        TmuxOptions o;
        o.args = {"-c", "stty -g >\"$N/before\"; \"$@\"; echo $? >\"$N/status\"; stty -g >\"$N/after\"", "sh"};
        o.args.insert(o.args.end(), prefix.begin(), prefix.end());
        o.args.push_back(GEDAN_BINARY);
        o.args.insert(o.args.end(), args.begin(), args.end());
        o.env = {{"N", notes()}, {"XDG_STATE_HOME", home() + "/../state"}};
        o.env.insert(o.env.end(), env.begin(), env.end());
        start("sh", o);
    }
    // The program's process id, a child of the noting shell.
    int gedan_pid() {
        for (int waited = 0; waited < kWaitMs; waited += 25) {
            std::string out = run_command({"pgrep", "-P", std::to_string(pid())}).output;
            if (!out.empty()) return std::atoi(out.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return -1;
    }
    // The exit status the shell saw, "" while it has not ended.
    std::string noted_status(int timeout_ms = kWaitMs) {
        for (int waited = 0; waited <= timeout_ms; waited += 25) {
            std::string s = slurp(notes() + "/after").empty() ? "" : slurp(notes() + "/status");
            if (!s.empty()) return s.substr(0, s.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return "";
    }
    void expect_modes_as_found(const std::string& what) {
        std::string before = slurp(notes() + "/before"), after = slurp(notes() + "/after");
        EXPECT_FALSE(before.empty()) << what;
        EXPECT_EQ(after, before) << what;
    }
    std::string wait_for_file(const std::string& name, const std::string& text) {
        std::string bytes;
        for (int waited = 0; waited <= kWaitMs; waited += 25) {
            bytes = read_file(name);
            if (bytes.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return bytes;
    }
    void to_main_menu() {
        leave_card_view();
        ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    }
    void open_chapter(const std::string& digit) {
        text("n");
        ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
        text(digit);
        ASSERT_TRUE(wait_for("/ 1 / 18")) << screen();
    }
};

// The address sanitizer reports a crash and exits with 1 instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kCrashStatus = "1";
#else
constexpr const char* kCrashStatus = "139";
#endif

struct ExitPath {
    const char* name;
    std::vector<std::string> args;
    void (*end)(SafetyE2E&, int pid);  // ends the running program
    const char* status;                // as the shell reports it
};

void by_esc(SafetyE2E& t, int) { t.keys({"Escape"}); }
void by_signal(int pid, int sig) { kill(pid, sig); }

class ExitPaths : public SafetyE2E, public ::testing::WithParamInterface<ExitPath> {
public:
    void leave() { leave_card_view(); }
};

TEST_P(ExitPaths, TheShellGetsItsTerminalModesBack) {
    const ExitPath& p = GetParam();
    if (!p.args.empty()) write_file("AT.NRT", "Notiz\r\n");  // shown at start, so the memo waits
    start_noted(p.args);
    int pid = gedan_pid();
    ASSERT_GT(pid, 0);
    if (p.args.empty()) {
        leave();
        ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    } else {
        ASSERT_TRUE(wait_for("Papierkorb")) << screen();
    }
    p.end(*this, pid);
    EXPECT_EQ(noted_status(), p.status) << p.name << "\n" << screen();
    expect_modes_as_found(p.name);
}

// "gedan /m" with an empty memo would end at once; the memo there has
// text, so that it is shown at start and ends with Esc.
const ExitPath kExitPaths[] = {
    {"EscOnTheBar", {}, by_esc, "0"},
    {"Sigterm", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGTERM); }, "0"},
    {"Sighup", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGHUP); }, "0"},
    {"Sigusr1", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGUSR1); }, "0"},
    {"Crash", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGSEGV); }, kCrashStatus},
    {"StopAndContinue",
     {},
     [](SafetyE2E& t, int pid) {
         by_signal(pid, SIGTSTP);
         by_signal(pid, SIGCONT);
         ASSERT_TRUE(t.wait_for("Notizbuch")) << t.screen();
         t.keys({"Escape"});
     },
     "0"},
    // Every other signal whose default would end the program: a crash for
    // SIGTRAP and SIGSYS, an end in order for the rest.
    {"Sigtrap", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGTRAP); }, "133"},
    {"Sigsys", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGSYS); }, "159"},
    {"Sigstkflt", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGSTKFLT); }, "0"},
    {"Sigpwr", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGPWR); }, "0"},
    {"Sigio", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGIO); }, "0"},
    {"Sigrtmin", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGRTMIN); }, "0"},
    {"Sigrtmax", {}, [](SafetyE2E&, int pid) { by_signal(pid, SIGRTMAX); }, "0"},
    {"MemoOnlyEsc", {"/m"}, [](SafetyE2E& t, int) { t.keys({"Escape"}); }, "0"},
    {"MemoOnlySigterm", {"/m"}, [](SafetyE2E&, int pid) { by_signal(pid, SIGTERM); }, "0"},
};

INSTANTIATE_TEST_SUITE_P(Ends, ExitPaths, ::testing::ValuesIn(kExitPaths),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the program is when the signal comes, and the file the typed text
// must be in then.
enum class HangUpIn { memo, chapter, chapter_menu, title_field };

struct HangUpCase {
    const char* name;
    int sig;
    HangUpIn where;
};

class HangUps : public SafetyE2E, public ::testing::WithParamInterface<HangUpCase> {
protected:
    // Types text where the case says; gives the file it belongs in.
    std::string type_in(HangUpIn where, const std::string& typed) {
        switch (where) {
        case HangUpIn::memo:
            text("m");
            EXPECT_TRUE(wait_for("Memo aendern")) << screen();
            text(typed);
            return "AT.NRT";
        case HangUpIn::chapter:
            open_chapter("3");
            text(typed);
            return "AT.N3";
        case HangUpIn::chapter_menu:  // renamed, and back in the menu
        case HangUpIn::title_field:   // the title still being typed
            text("n");
            EXPECT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
            text("k");
            text(typed);
            if (where == HangUpIn::chapter_menu) {
                EXPECT_TRUE(wait_for(typed)) << screen();
                keys({"Escape"});
                EXPECT_TRUE(wait_for("1. " + typed)) << screen();
            }
            return "AT.N0";
        }
        return "";
    }
};

TEST_P(HangUps, TypedTextIsOnDisk) {
    const HangUpCase& c = GetParam();
    TmuxOptions o;
    start(GEDAN_BINARY, o);
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    std::string file = type_in(c.where, "Getippt vor dem Ende");
    ASSERT_TRUE(wait_for("Getippt vor dem Ende")) << screen();
    ASSERT_EQ(kill(pid(), c.sig), 0);
    EXPECT_EQ(wait_exit(), 0) << screen();
    EXPECT_NE(read_file(file).find("Getippt vor dem Ende"), std::string::npos) << c.name << ": " << read_file(file);
    EXPECT_FALSE(read_file("PAX.INI").empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUps,
                         ::testing::Values(HangUpCase{"MemoSighup", SIGHUP, HangUpIn::memo},
                                           HangUpCase{"MemoSigterm", SIGTERM, HangUpIn::memo},
                                           HangUpCase{"ChapterSighup", SIGHUP, HangUpIn::chapter},
                                           HangUpCase{"ChapterSigterm", SIGTERM, HangUpIn::chapter},
                                           HangUpCase{"RenamedSighup", SIGHUP, HangUpIn::chapter_menu},
                                           HangUpCase{"RenamedSigterm", SIGTERM, HangUpIn::chapter_menu},
                                           HangUpCase{"RenamingSighup", SIGHUP, HangUpIn::title_field},
                                           HangUpCase{"RenamingSigterm", SIGTERM, HangUpIn::title_field}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crash while text is typed: the text as it stands in a rescue file that
// standard error names, the terminal as found, and the crash's own status.
struct CrashCase {
    const char* name;
    int sig;
    bool in_memo;        // else a new card
    const char* status;  // as the shell reports it
    bool nowhere;        // no directory takes a rescue file
};

class Crashes : public SafetyE2E, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(Crashes, TheTypedTextIsInANamedRescueFileOrNamedAsLost) {
    const CrashCase& c = GetParam();
    // A file where each directory would be: nothing can be created in them.
    if (c.nowhere)
        start_noted({}, {}, {{"XDG_STATE_HOME", "/dev/null/state"}, {"HOME", "/dev/null"}, {"TMPDIR", "/dev/null"}});
    else start_noted();
    int pid = gedan_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    if (c.in_memo) {
        leave_card_view();
        ASSERT_TRUE(wait_for("Notizbuch")) << screen();
        text("m");
        ASSERT_TRUE(wait_for("Memo aendern")) << screen();
    } else {
        text("N");
        ASSERT_TRUE(wait_for("Neuer Gedankenbox")) << screen();
    }
    text("Vor dem Absturz getippt");
    keys({"Enter"});
    text("Zeile zwei äöü");
    ASSERT_TRUE(wait_for("Zeile zwei äöü")) << screen();
    ASSERT_EQ(kill(pid, c.sig), 0);
    EXPECT_EQ(noted_status(), c.status) << screen();
    expect_modes_as_found(c.name);
    std::string shown = screen_with_history();  // tmux may wrap the report at 80 columns
    std::erase(shown, '\n');
    if (c.nowhere) {
        EXPECT_NE(shown.find("gedan: Text verloren: C:\\AT.NRT konnte weder gespeichert noch gerettet werden"),
                  std::string::npos)
            << shown;
        return;
    }
    const std::string state = home() + "/../state/gedan";
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(state)) files.push_back(f.path().string());
    ASSERT_EQ(files.size(), 1u) << c.name;
    const std::string expected = c.in_memo
                                     ? "Vor dem Absturz getippt\r\nZeile zwei \x84\x94\x81\r\n"
                                     : "Neuer Gedankenbox\r\nVor dem Absturz getippt\r\nZeile zwei \x84\x94\x81\r\n";
    EXPECT_EQ(slurp(files[0]), expected) << files[0];
    EXPECT_EQ(std::filesystem::status(files[0]).permissions(), std::filesystem::perms(0600));
    EXPECT_NE(files[0].find(c.in_memo ? "/AT.NRT-" : "/KARTE-1-"), std::string::npos) << files[0];
    EXPECT_NE(shown.find("er steht in " + files[0]), std::string::npos) << shown;
    EXPECT_EQ(read_file("AT.NRT"), "") << "nothing saved in place";
    EXPECT_EQ(read_file("GEDANKEN.TEL"), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, Crashes,
                         ::testing::Values(CrashCase{"MemoSigsegv", SIGSEGV, true, kCrashStatus, false},
                                           CrashCase{"MemoSigabrt", SIGABRT, true, "134", false},
                                           CrashCase{"NewCardSigsegv", SIGSEGV, false, kCrashStatus, false},
                                           CrashCase{"NewCardSigabrt", SIGABRT, false, "134", false},
                                           CrashCase{"NowhereSigabrt", SIGABRT, true, "134", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer file that is a named pipe nobody reads: SIGTERM while the print
// waits ends the program in order long before the printer's time-out, and
// the page typed before the print is in its file.
TEST_F(SafetyE2E, SigtermWhileAPipePrinterWaitsEndsInOrderWithTheTextSaved) {
    const std::string fifo = home() + "/../drucker";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TmuxOptions o;
    o.env = {{"GEDAN_PRINTER", "file:" + fifo}, {"GEDAN_PRINTER_TIMEOUT", "60"}};
    start(GEDAN_BINARY, o);
    to_main_menu();
    open_chapter("1");
    text("Vor dem Druck");
    ASSERT_TRUE(wait_for("Vor dem Druck")) << screen();
    keys({"M-d"});
    ASSERT_TRUE(wait_for("DatenAusgabe")) << screen();
    text("S");
    wait_for("es wird gedruckt");  // the print has begun and waits for a reader
    auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid(), SIGTERM), 0);
    EXPECT_EQ(wait_exit(30000), 0) << screen();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 30.0);
    EXPECT_NE(read_file("AT.N1").find("Vor dem Druck"), std::string::npos) << read_file("AT.N1");
}

// "gedan --export md | head": the reader goes, the export ends by SIGPIPE as
// any filter does, without a word and without a temporary.
TEST_F(SafetyE2E, AnExportIntoAPipeThatClosesEndsQuietly) {
    std::string cards;
    for (int i = 0; i < 4000; ++i) {
        std::string r = "24.05.1993Karte " + std::to_string(i);
        r.resize(226, ' ');
        cards += r;
    }
    write_file("GEDANKEN.TEL", cards);
    CommandResult r = run_command({"env", "GEDAN_HOME=" + home(), "bash", "-c",
                                   "\"$0\" --export md 2>\"$1\" | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}",
                                   GEDAN_BINARY, home() + "/../stderr"});
    EXPECT_EQ(r.output, "141\n");
    EXPECT_EQ(slurp(home() + "/../stderr"), "");
}

TEST_F(SafetyE2E, ASecondProgramIsRefusedWhileTheFirstRuns) {
    start(GEDAN_BINARY);
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    std::string env_home = "GEDAN_HOME=" + home();
    CommandResult second =
        run_command({"env", env_home, "GEDAN_SOUND=off", "script", "-qec", on_a_terminal(""), "/dev/null"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(
        second.output.find("gedan: Das Datenverzeichnis " + home() + " wird schon von einem anderen gedan benutzt."),
        std::string::npos)
        << second.output;
    CommandResult memo_only = run_command({"env", env_home, "script", "-qec", on_a_terminal("/m"), "/dev/null"});
    EXPECT_EQ(memo_only.status, 1) << memo_only.output;
    CommandResult search = run_command({"env", env_home, GEDAN_BINARY, "--suche", "x"});
    EXPECT_NE(search.status, 2) << "a read-only command takes no lock";
    keys({"Escape"});
    ASSERT_EQ(wait_exit(), 0) << screen();
    start(GEDAN_BINARY);  // after the first has ended
    EXPECT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
}

TEST_F(SafetyE2E, AnUnusableDataDirectoryIsRefusedAtStart) {
    write_file("a-file", "x");
    std::string env_home = "GEDAN_HOME=" + home() + "/a-file/gedan";
    CommandResult r = run_command({"env", env_home, "script", "-qec", on_a_terminal(""), "/dev/null"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("ist kein Verzeichnis."), std::string::npos) << r.output;
}

// Without a terminal (cron, a file as input or output) the screen program
// ends at once, names the commands that need none, and leaves the
// terminal's modes as they were.
TEST_F(SafetyE2E, WithoutATerminalTheScreenProgramEndsAtOnce) {
    start_noted({}, {"sh", "-c", "exec \"$0\" \"$@\" </dev/null"});
    EXPECT_EQ(noted_status(), "1") << screen();
    expect_modes_as_found("standard input not a terminal");
    std::string shown = screen_with_history();
    std::erase(shown, '\n');
    EXPECT_NE(shown.find("gedan: kein Terminal an der Standardein- und -ausgabe;"), std::string::npos) << shown;
    EXPECT_NE(shown.find("--suche, --export, --import-karten, --help und --version."), std::string::npos) << shown;
    CommandResult to_file = run_command({"sh", "-c", "\"$0\" >/dev/null 2>&1; echo $?", GEDAN_BINARY});
    EXPECT_EQ(to_file.output, "1\n");
}

// kill -9 at random moments while a chapter with a long rest is saved: the
// file is always the old one or the new one, and the next start sweeps
// what the cut-off saves left.
TEST_F(SafetyE2E, KillDuringTheSaveOfALargeChapter) {
    std::string old_bytes;
    for (int i = 1; i <= 300000; ++i) old_bytes += "Zeile " + std::to_string(i) + "\r\n";
    write_file("AT.N1", old_bytes);
    const std::string new_bytes = "x" + old_bytes;
    std::mt19937 random(11);
    int old_seen = 0, new_seen = 0;
    for (int round = 0; round < 8; ++round) {
        write_file("AT.N1", old_bytes);
        start(GEDAN_BINARY);
        leave_card_view();
        ASSERT_TRUE(wait_for("Notizbuch")) << screen();
        open_chapter("1");
        text("x");
        ASSERT_TRUE(wait_for("xZeile 1")) << screen();
        keys({"Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        kill(pid(), SIGKILL);
        wait_exit();
        std::string now = read_file("AT.N1");
        EXPECT_TRUE(now == old_bytes || now == new_bytes) << "round " << round << ": " << now.size() << " bytes";
        old_seen += now == old_bytes;
        new_seen += now == new_bytes;
        tmux({"kill-session", "-t", "t"});
    }
    start(GEDAN_BINARY);
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    for (const auto& e : std::filesystem::directory_iterator(home()))
        EXPECT_EQ(e.path().filename().string().rfind(".gedan-", 0), std::string::npos) << e.path();
    RecordProperty("old_after_kill", old_seen);
    RecordProperty("new_after_kill", new_seen);
}

TEST_F(SafetyE2E, AFileSizeLimitGivesTheErrorBoxAndASaneTerminal) {
    start_noted({}, {"prlimit", "--fsize=64", "--"});
    int pid = gedan_pid();
    ASSERT_GT(pid, 0);
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    text("m");
    ASSERT_TRUE(wait_for("Memo aendern")) << screen();
    for (const char* line : {"Eine Zeile, die mehr als vierundsechzig Bytes", "und noch eine zweite Zeile dazu"}) {
        text(line);
        keys({"Down"});
    }
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Die Diskette ist voll!")) << screen();
    keys({"Escape"});
    EXPECT_TRUE(wait_for("Memo aendern")) << "the editor stays with the text\n" << screen();
    kill(pid, SIGTERM);
    // Nothing can take the text under the limit, not even a rescue file: said so.
    EXPECT_EQ(noted_status(), "1") << screen();
    expect_modes_as_found("file size limit");
}

// Standard error in a file under the same limit: the last message is cut
// where the limit is, and the program still ends with its status, not by
// SIGXFSZ (153).
TEST_F(SafetyE2E, UnderAFileSizeLimitTheLastMessageIsCutAndTheStatusStays) {
    start_noted({}, {"sh", "-c", "exec \"$0\" \"$@\" 2>\"$N/stderr\"", "prlimit", "--fsize=64", "--"});
    int pid = gedan_pid();
    ASSERT_GT(pid, 0);
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    text("m");
    ASSERT_TRUE(wait_for("Memo aendern")) << screen();
    text("Eine Zeile, die mehr als vierundsechzig Bytes lang ist");
    keys({"Down"});
    text("und noch eine");
    ASSERT_TRUE(wait_for("und noch eine")) << screen();
    kill(pid, SIGHUP);
    EXPECT_EQ(noted_status(), "1") << screen();
    std::string err = slurp(notes() + "/stderr");
    EXPECT_EQ(err.rfind("gedan: Text verloren: C:\\AT.NRT", 0), 0u) << err;
    EXPECT_LE(err.size(), 64u);
    expect_modes_as_found("file size limit, standard error in a file");
}

TEST_F(SafetyE2E, AnEmptyPageExportLeavesTheFileThere) {
    std::string target = home() + "/../brief.txt";
    { std::ofstream(target, std::ios::binary) << "Brief\r\n"; }
    start(GEDAN_BINARY);
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    open_chapter("5");
    keys({"M-d"});
    ASSERT_TRUE(wait_for("DatenAusgabe")) << screen();
    text("e");
    ASSERT_TRUE(wait_for("Pfad und Dateiname")) << screen();
    text(std::filesystem::weakly_canonical(target).string());
    keys({"Enter"});
    EXPECT_TRUE(wait_for("Die Seite ist leer: nichts exportiert")) << screen();
    EXPECT_EQ(slurp(target), "Brief\r\n");
}

TEST_F(SafetyE2E, UnusualChaptersOpenedAndLeftStayByteForByte) {
    const std::vector<std::pair<std::string, std::string>> chapters = {
        {"1", std::string(80, 'L') + "\r\n" + std::string(120, 'M') + "\n"},
        {"2",
         "Text\r\n\x1a"
         "danach\r\n"},
        {"4", std::string("\x00\x01\xff\xfe binär\r\x00\n", 14) + std::string(5000, '\x7f')},
    };
    for (const auto& [n, bytes] : chapters) write_file("AT.N" + n, bytes);
    start(GEDAN_BINARY);
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    for (const auto& [n, bytes] : chapters) {
        text(n);
        ASSERT_TRUE(wait_for("/ 1 / 18")) << screen();
        keys({"Escape"});
        ASSERT_TRUE(wait_gone("/ 1 / 18")) << screen();
    }
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
    keys({"Escape"});
    ASSERT_EQ(wait_exit(), 0) << screen();
    for (const auto& [n, bytes] : chapters) EXPECT_EQ(read_file("AT.N" + n), bytes) << "chapter " << n;
}

}  // namespace
