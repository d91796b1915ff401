// The real program's screen under tmux: the bytes it sends leave the user's
// palette alone and use the colours the terminal has; typed-ahead menu
// choices run without the pauses; keys typed while the size notice shows
// wait; Ctrl+Z and fg bring the same screen back.
#include <time.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_support.h"

namespace {

const std::string kPaxColour = " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

class RenderE2E : public TmuxTest {
protected:
    // gedan under an interactive bash (for job control); with a file, all
    // that the program sends is recorded there.
    void start_under_shell(const std::string& term, const std::string& colorterm, const std::string& record = "") {
        write_file("PAX.INI", kPaxColour);
        TmuxOptions o;
        o.term = term;
        o.args = {"--norc", "--noprofile", "-i"};
        o.env = {{"PS1", "SHELL> "}, {"GEDAN_NOW", "2026-12-24T09:15:00"}};
        if (!colorterm.empty()) o.env.push_back({"COLORTERM", colorterm});
        start("bash", o);
        ASSERT_TRUE(wait_for("SHELL>")) << screen();
        if (!record.empty()) tmux({"pipe-pane", "-t", "t", "-O", "cat >> " + record});
        text(std::string(GEDAN_BINARY) + "\n");
        ASSERT_TRUE(wait_for("F1 = Hilfe")) << screen();
        leave_card_view();
    }
    void start_gedan() {
        write_file("PAX.INI", kPaxColour);
        TmuxOptions o;
        o.env = {{"GEDAN_NOW", "2026-12-24T09:15:00"}};
        start(GEDAN_BINARY, o);
        ASSERT_TRUE(wait_for("F1 = Hilfe")) << screen();
        leave_card_view();
    }
    // The shell's child has gone.
    bool program_ended() {
        for (int i = 0; i < 200; ++i) {
            if (run_command({"pgrep", "-P", std::to_string(pid())}).output.empty()) return true;
            struct timespec ts {
                0, 25 * 1000000
            };
            nanosleep(&ts, nullptr);
        }
        return false;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

struct PaletteCase {
    const char* term;
    const char* colorterm;
    std::vector<int> blue;  // the bar's blue background as SGR parameters
};

// True when one of the SGR sequences in the bytes has the parameters in a row.
bool has_sgr(const std::string& bytes, const std::vector<int>& wanted) {
    for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm') continue;
        std::vector<int> params;
        std::istringstream in(bytes.substr(at + 2, end - at - 2));
        for (std::string p; std::getline(in, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
        for (size_t i = 0; i + wanted.size() <= params.size(); ++i)
            if (std::equal(wanted.begin(), wanted.end(), params.begin() + long(i))) return true;
    }
    return false;
}

TEST_F(RenderE2E, NoPaletteChangesAndTheColoursTheTerminalHas) {
    const std::vector<PaletteCase> table = {
        {"xterm-256color", "", {48, 5, 19}},
        {"xterm-256color", "truecolor", {48, 2, 0, 0, 170}},
        {"tmux-256color", "", {48, 5, 19}},
        {"screen-256color", "", {48, 5, 19}},
        {"linux", "", {44}},
        {"xterm", "", {44}},
    };
    int n = 0;
    for (const PaletteCase& c : table) {
        std::string record = home() + "/../sent" + std::to_string(++n);
        start_under_shell(c.term, c.colorterm, record);
        keys({"Escape"});
        ASSERT_TRUE(program_ended()) << c.term << "\n" << screen();
        std::string sent = slurp(record);
        EXPECT_FALSE(sent.empty()) << c.term;
        EXPECT_EQ(sent.find("\x1b]4;"), std::string::npos) << c.term;
        EXPECT_EQ(sent.find("\x1b]104"), std::string::npos) << c.term;
        EXPECT_TRUE(has_sgr(sent, c.blue)) << c.term << " " << c.colorterm;
    }
}

TEST_F(RenderE2E, TypedAheadMenuChoicesRunWithoutThePauses) {
    start_gedan();
    // Five times the notebook's chapter menu and its Quit: ten menu choices,
    // each with a pause of 0.18 s for a user who waits; then the settings.
    long long t0 = now_ms();
    text("nqnqnqnqnqe");
    ASSERT_TRUE(wait_for("BlattLänge Ihres Druckers")) << screen();
    EXPECT_LT(now_ms() - t0, 1200);
}

TEST_F(RenderE2E, KeysTypedWhileTheNoticeShowsAreDropped) {
    start_gedan();
    tmux({"resize-window", "-t", "t", "-x", "60", "-y", "25"});
    ASSERT_TRUE(wait_for("Das Fenster ist zu klein")) << screen();
    EXPECT_TRUE(wait_for("es hat 60 x 25.")) << screen();
    // The program has been shown: q and Esc do not end it here, and nothing
    // acts on the hidden screen, then or later.
    keys({"Right"});
    text("eq");
    keys({"Escape"});
    tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    ASSERT_TRUE(wait_gone("Das Fenster ist zu klein")) << screen();
    EXPECT_FALSE(wait_for("BlattLänge", 500)) << screen();
    EXPECT_TRUE(running());
    text("e");
    EXPECT_TRUE(wait_for("BlattLänge Ihres Druckers")) << screen();
}

TEST_F(RenderE2E, CtrlZAndFgBringBackTheSameScreen) {
    start_under_shell("xterm-256color", "");
    std::string before = screen();
    keys({"C-z"});
    ASSERT_TRUE(wait_gone("Einstellungen")) << screen();
    ASSERT_TRUE(wait_for("SHELL>")) << screen();
    text("fg\n");
    ASSERT_TRUE(wait_for("Einstellungen")) << screen();
    EXPECT_EQ(screen(), before);
    keys({"e"});
    EXPECT_TRUE(wait_for("BlattLänge Ihres Druckers")) << screen();
}

}  // namespace
