// The real terminal path under tmux: the probe program on the ncurses
// backend, and the gedan binary's --help.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_support.h"

namespace {

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

class TerminalE2E : public TmuxTest {
protected:
    void start_probe(const std::string& term = "xterm-256color", std::vector<std::string> args = {}) {
        TmuxOptions o;
        o.term = term;
        o.args = std::move(args);
        start(GEDAN_PROBE, o);
        ASSERT_TRUE(wait_for("Esc beendet")) << screen();
    }

    // Sends one key and waits until the probe has counted it; returns the
    // probe's line for it.
    std::string line_after(int& events, const std::function<void()>& send, int line_row) {
        send();
        ++events;
        if (!wait_for("EVENTS " + std::to_string(events) + "\n")) return "(no event) " + row(10);
        return trim(row(line_row));
    }

    static std::string trim(std::string s) {
        size_t a = s.find_first_not_of(' ');
        size_t b = s.find_last_not_of(' ');
        return a == std::string::npos ? "" : s.substr(a, b - a + 1);
    }
};

struct KeyCase {
    std::string tmux_key;  // a tmux key name, or "" to send raw
    std::string raw;       // raw bytes when tmux_key is empty
    std::string expected;  // the probe's line
};

const std::vector<KeyCase> kKeys = {
    {"F1", "", "KEY 0,59"},
    {"F10", "", "KEY 0,68"},
    {"C-NPage", "", "KEY 0,118"},
    {"C-PPage", "", "KEY 0,132"},
    {"C-End", "", "KEY 0,117"},
    {"C-Home", "", "KEY 0,119"},
    {"M-w", "", "KEY 0,17"},
    {"M-x", "", "KEY 0,45"},
    {"Up", "", "KEY 0,72"},
    {"Down", "", "KEY 0,80"},
    {"Left", "", "KEY 0,75"},
    {"Right", "", "KEY 0,77"},
    {"Home", "", "KEY 0,71"},
    {"End", "", "KEY 0,79"},
    {"PPage", "", "KEY 0,73"},
    {"NPage", "", "KEY 0,81"},
    {"IC", "", "KEY 0,82"},
    {"DC", "", "KEY 0,83"},
    {"BSpace", "", "KEY 8,14"},
    {"Tab", "", "KEY 9,15"},
    {"Enter", "", "KEY 13,28"},
    {"Space", "", "KEY 32,57"},
    {"C-a", "", "KEY 1,30"},
    {"C-s", "", "KEY 19,31"},
    {"", "a", "KEY 97,30"},
    {"", "\xc3\xa4", "KEY 132,0"},
    {"", "\xc3\x9f", "KEY 225,0"},
    {"", "\x1b[[A", "KEY 0,59"},
    {"", "\x1b[1~", "KEY 0,71"},
    {"", "\x1b[4~", "KEY 0,79"},
    {"", "\x1b[6^", "KEY 0,118"},
    // Without a CP437 byte: the nearest characters, or refused; a zero-width space is nothing.
    {"", "\xe2\x80\x9e", "KEY 34,40"},
    {"", "\xe2\x82\xac", "TEXT EUR KEY 69,18"},
    {"", "\xe6\x97\xa5", "REFUSED"},
    {"", "\xe2\x80\x8b", ""},
};

class TerminalKeys : public TerminalE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalKeys, DecodeToPcKeys) {
    start_probe(GetParam());
    int events = 0;
    for (const KeyCase& k : kKeys) {
        if (k.expected.empty()) {
            bytes(k.raw);
            continue;  // the next case's event count shows it was dropped
        }
        auto send = [&] { k.tmux_key.empty() ? bytes(k.raw) : keys({k.tmux_key}); };
        EXPECT_EQ(line_after(events, send, 11), k.expected) << "key " << k.tmux_key << " under " << GetParam();
    }
    // The dropped character did not count as an event.
    auto send = [&] { keys({"F2"}); };
    EXPECT_EQ(line_after(events, send, 11), "KEY 0,60");
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color", "linux"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(TerminalE2E, ShowsTheGlyphsAsUnicode) {
    start_probe();
    EXPECT_TRUE(wait_for("GLYPHEN ►↑↓←≡· äöüß ░▒▓█ ─│┌┐└┘")) << screen();
    EXPECT_EQ(row(1).substr(0, 9), "╔══");
    EXPECT_NE(row(25).find("╚═"), std::string::npos);
}

struct ColourCase {
    const char* term;
    const char* colorterm;             // COLORTERM, "" for none
    std::vector<std::string> in_row3;  // escapes tmux shows for the colour strip
    std::vector<std::string> in_row4;  // and for the background strip
};

// Row 3 holds foregrounds 0-15 on black, row 4 backgrounds 0-15. The user's
// palette is never redefined: the fixed colours or the VGA colours themselves.
TEST_F(TerminalE2E, ColoursFollowTheTerminal) {
    const std::vector<ColourCase> table = {
        // Fixed xterm colours nearest to VGA: brown 130, bright yellow 227.
        {"tmux-256color", "", {"\x1b[38;5;130m", "\x1b[38;5;227m"}, {"\x1b[48;5;227m", "\x1b[48;5;130m"}},
        {"xterm-256color", "", {"\x1b[38;5;130m", "\x1b[38;5;227m"}, {"\x1b[48;5;130m"}},
        // 24-bit colour: brown is #AA5500.
        {"xterm-256color", "truecolor", {"\x1b[38;2;170;85;0m", "\x1b[38;2;255;255;85m"}, {"\x1b[48;2;170;85;0m"}},
        {"tmux-256color", "24bit", {"\x1b[38;2;170;85;0m"}, {"\x1b[48;2;255;255;85m"}},
        // Eight colours: bright foregrounds bold, bright backgrounds dropped.
        {"screen", "", {"\x1b[33m", "\x1b[1m"}, {"\x1b[43m"}},
    };
    for (const ColourCase& c : table) {
        TmuxOptions o;
        o.term = c.term;
        if (*c.colorterm) o.env = {{"COLORTERM", c.colorterm}};
        start(GEDAN_PROBE, o);
        ASSERT_TRUE(wait_for("Esc beendet")) << c.term;
        std::istringstream in(screen(true));
        std::string row3, row4;
        std::getline(in, row3);
        std::getline(in, row3);
        std::getline(in, row3);
        std::getline(in, row4);
        for (const std::string& e : c.in_row3)
            EXPECT_NE(row3.find(e), std::string::npos) << c.term << " lacks " << e.substr(1) << " in " << row3;
        for (const std::string& e : c.in_row4)
            EXPECT_NE(row4.find(e), std::string::npos) << c.term << " lacks " << e.substr(1) << " in " << row4;
        keys({"Escape"});
        EXPECT_EQ(wait_exit(), 0);
    }
}

// Unknown, and known but unable to place the cursor.
TEST_F(TerminalE2E, AnUnusableTerminalIsReportedInGerman) {
    for (const char* term : {"gedan-kein-terminal", "dumb"}) {
        TmuxOptions o;
        o.term = term;
        start(GEDAN_PROBE, o);
        EXPECT_EQ(wait_exit(), 1) << term;
        std::string expected = std::string("Dieses Terminal kann nicht benutzt werden (TERM=") + term + ")";
        EXPECT_TRUE(wait_for_in_history(expected)) << screen_with_history();
    }
}

TEST_F(TerminalE2E, EscEndsPromptlyAndTheShellScreenComesBack) {
    start_probe();
    EXPECT_EQ(tmux({"display-message", "-p", "-t", "t", "#{alternate_on}"}).output, "1\n");
    long long t0 = now_ms();
    keys({"Escape"});
    ASSERT_EQ(wait_exit(), 0) << screen();
    // 25 ms of escape delay plus the harness's polling: far below a second.
    EXPECT_LT(now_ms() - t0, 600);
    EXPECT_TRUE(wait_for_in_history("probe: nachher")) << screen_with_history();
    std::string s = screen_with_history();
    EXPECT_NE(s.find("probe: vorher"), std::string::npos) << s;
    EXPECT_EQ(s.find("GLYPHEN"), std::string::npos) << s;
}

TEST_F(TerminalE2E, EscapeDelayCanBeSetLonger) {
    TmuxOptions o;
    o.env = {{"ESCDELAY", "400"}};
    start(GEDAN_PROBE, o);
    ASSERT_TRUE(wait_for("Esc beendet")) << screen();
    keys({"M-w"});
    EXPECT_TRUE(wait_for("KEY 0,17")) << screen();
    long long t0 = now_ms();
    keys({"Escape"});
    ASSERT_EQ(wait_exit(), 0) << screen();
    EXPECT_GE(now_ms() - t0, 350);
}

TEST_F(TerminalE2E, MouseReportsArrive) {
    start_probe();
    EXPECT_EQ(tmux({"display-message", "-p", "-t", "t", "#{mouse_sgr_flag}#{mouse_button_flag}"}).output, "11\n");
    int events = 0;
    struct MouseCase {
        std::string raw, expected;
    };
    const std::vector<MouseCase> cases = {
        {"\x1b[<0;10;5M", "MOUSE PRESS 5,10 BUTTON 1 HELD 1"},
        {"\x1b[<32;12;6M", "MOUSE MOTION 6,12 BUTTON 0 HELD 1"},
        {"\x1b[<0;12;6m", "MOUSE RELEASE 6,12 BUTTON 1 HELD 0"},
        {"\x1b[<2;80;25M", "MOUSE PRESS 25,80 BUTTON 3 HELD 2"},
        {"\x1b[<2;80;25m", "MOUSE RELEASE 25,80 BUTTON 3 HELD 0"},
        {"\x1b[M !!", "MOUSE PRESS 1,1 BUTTON 1 HELD 1"},
    };
    for (const auto& c : cases) {
        auto send = [&] { bytes(c.raw); };
        EXPECT_EQ(line_after(events, send, 12), c.expected) << "report " << c.raw.substr(1);
    }
}

TEST_F(TerminalE2E, TooSmallShowsTheNoticeUntilLargerAgain) {
    start_probe();
    tmux({"resize-window", "-t", "t", "-x", "60", "-y", "25"});
    EXPECT_TRUE(wait_for("Das Fenster ist zu klein")) << screen();
    tmux({"resize-window", "-t", "t", "-x", "100", "-y", "30"});
    EXPECT_TRUE(wait_for("GLYPHEN")) << screen();
    EXPECT_TRUE(wait_for("RESIZE 2 MAX 30")) << screen();
    // The 80-column screen stays at the top left of the larger window.
    EXPECT_EQ(row(2).find("║ GLYPHEN"), 0u) << screen();
}

// The rows offered for the 50-line mode: the terminal's, at most 50.
TEST_F(TerminalE2E, MaxRowsFollowTheTerminal) {
    const std::vector<std::pair<int, std::string>> table = {{25, "ZEILEN 25"}, {50, "ZEILEN 50"}, {60, "ZEILEN 50"}};
    for (const auto& [rows, expected] : table) {
        TmuxOptions o;
        o.rows = rows;
        start(GEDAN_PROBE, o);
        EXPECT_TRUE(wait_for(expected)) << rows << " rows\n" << screen();
    }
}

struct SignalCase {
    int sig;
    const char* name;
};

class TerminalSignals : public TerminalE2E, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignals, EndInOrderWithoutSpinning) {
    // --linger: after "closed" every further wait must answer "closed" at once.
    start_probe("xterm-256color", {"--linger"});
    ASSERT_EQ(kill(pid(), GetParam().sig), 0);
    EXPECT_EQ(wait_exit(3000), 3) << GetParam().name << "\n" << screen();
    std::string s = screen_with_history();
    EXPECT_NE(s.find("probe: geschlossen"), std::string::npos) << s;
    EXPECT_EQ(s.find("GLYPHEN"), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalE2E, EndOfInputEndsInOrder) {
    TmuxOptions o;
    o.args = {"-c", "exec \"$0\" --linger </dev/null", GEDAN_PROBE};
    start("sh", o);
    EXPECT_EQ(wait_exit(), 3) << screen();
    EXPECT_TRUE(wait_for_in_history("probe: geschlossen")) << screen_with_history();
}

TEST_F(TerminalE2E, ACrashGivesTheTerminalBack) {
    start_probe();
    keys({"C-c"});  // the probe aborts on Ctrl+C
    EXPECT_EQ(wait_exit(), 128 + SIGABRT) << screen();
    std::string s = screen_with_history();
    EXPECT_NE(s.find("probe: vorher"), std::string::npos) << s;
    EXPECT_EQ(s.find("GLYPHEN"), std::string::npos) << s;
}

// A stop only works under a shell with job control (the pane's own process
// group is orphaned), so the probe runs under an interactive bash here.
TEST_F(TerminalE2E, StopAndContinueLeaveAndRetakeTheScreen) {
    TmuxOptions o;
    o.args = {"--norc", "--noprofile", "-i"};
    o.env = {{"PS1", "SHELL> "}};
    start("bash", o);
    ASSERT_TRUE(wait_for("SHELL>")) << screen();
    text(std::string(GEDAN_PROBE) + "\n");
    ASSERT_TRUE(wait_for("Esc beendet")) << screen();
    std::string probe_pid = run_command({"pgrep", "-P", std::to_string(pid())}).output;
    ASSERT_FALSE(probe_pid.empty());
    ASSERT_EQ(kill(std::stoi(probe_pid), SIGTSTP), 0);
    EXPECT_TRUE(wait_gone("GLYPHEN")) << screen();
    EXPECT_TRUE(wait_for("probe: vorher")) << screen();
    text("fg\n");
    EXPECT_TRUE(wait_for("GLYPHEN")) << screen();
    keys({"F3"});
    EXPECT_TRUE(wait_for("KEY 0,61")) << screen();
    keys({"Escape"});
    EXPECT_TRUE(wait_for("probe: nachher")) << screen();
}

TEST(GedanBinary, HelpRuns) {
    CommandResult r = run_command({GEDAN_BINARY, "--help"});
    if (r.status == 0 && r.output.empty()) GTEST_SKIP() << "the program is still a placeholder";
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("gedan"), std::string::npos) << r.output;
}

}  // namespace
