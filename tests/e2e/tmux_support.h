// End-to-end tests of real programs under tmux.
//
// Each TmuxTest gets its own tmux server on a private socket in a fresh
// temporary directory, so tests never see each other or the user's tmux. The
// program runs in a detached session of the given size with escape-time 0,
// no status line and remain-on-exit on, so its last screen, its exit status
// and the shell screen it gives back can still be read after it ended.
//
//   class FrameE2E : public TmuxTest {};
//   TEST_F(FrameE2E, EscEnds) {
//       TmuxOptions o;                       // 80x25, TERM=xterm-256color
//       start(GEDAN_BINARY, o);              // fresh GEDAN_HOME, GEDAN_SOUND=off
//       ASSERT_TRUE(wait_for("F1 = Hilfe")) << screen();
//       keys({"Escape"});
//       ASSERT_EQ(wait_exit(), 0);
//       EXPECT_TRUE(read_file("PAX.INI").size() > 0);
//   }
//
// Keys: keys() takes tmux key names ("F1", "C-PageDown", "M-w", "Enter",
// "Up"), text() literal text (UTF-8), bytes() raw bytes as the terminal would
// send them (e.g. "\x1b[<0;10;5M" for a mouse press). wait_for polls the
// screen every 25 ms; nothing in the harness sleeps for a fixed time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Files a test writes carry this time (24.12.2026 10:30:00 UTC), and the
// program runs with TZ=UTC0 unless the test sets TZ, so a listing that shows
// file dates reads the same on any day and in any zone.
constexpr long kFixtureTime = 1798108200;
void set_fixture_time(const std::string& path);

struct TmuxOptions {
    std::vector<std::string> args;                         // after the program name
    std::vector<std::pair<std::string, std::string>> env;  // extra or overriding variables
    std::string term = "xterm-256color";                   // TERM inside the pane
    int cols = 80, rows = 25;
};

// The result of running a command: its exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs argv directly (no shell) and collects its standard output.
CommandResult run_command(const std::vector<std::string>& argv);

// How long a wait for the program may take before the test gives up: long
// enough for a sanitizer build on a machine loaded with other tests, and
// only spent when the awaited thing does not come.
constexpr int kWaitMs = 30000;

// True when the process and its children have slept through quiet_ms without
// running at all: it waits for input (or for a timer longer than that).
// False at once when one of them runs, or waits for the disk.
bool process_idle(int pid, int quiet_ms = 150);

class TmuxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program in the session (again: a new server, the old one
    // is ended). GEDAN_HOME and XDG_DATA_HOME point
    // into the test's temporary directory (home() and xdg_home()) unless
    // options.env sets them; GEDAN_SOUND is "off" unless set.
    void start(const std::string& program, const TmuxOptions& options = {});

    void keys(const std::vector<std::string>& tmux_key_names);
    void text(const std::string& utf8_text);
    void bytes(const std::string& raw);

    // The visible screen, one line per row (tmux drops trailing blanks, so
    // wait for "Name:" rather than "Name: ");
    // with escapes true it carries the colour escapes too.
    std::string screen(bool escapes = false);
    // The screen with the lines that scrolled off above it: for reading the
    // user's screen after the program ended (tmux's "Pane is dead" line at the
    // bottom can push the top line into the history).
    std::string screen_with_history();
    // Polls screen_with_history until the text appears: tmux may find the
    // pane dead before it has shown the program's last output.
    bool wait_for_in_history(const std::string& utf8_text, int timeout_ms = kWaitMs);
    // One row, 1-based, without its line end ("" past the last row).
    std::string row(int n);
    // Polls the screen until the text appears; false after timeout_ms.
    bool wait_for(const std::string& utf8_text, int timeout_ms = kWaitMs);
    // Polls until the text is gone from the screen.
    bool wait_gone(const std::string& utf8_text, int timeout_ms = kWaitMs);
    // Every start opens the card file first: waits for its menu and leaves
    // it with Esc for the main menu bar (again only when the program sits
    // idle with the card view still there: a key was thrown away).
    void leave_card_view();
    // Waits for the program to end: its exit status, 128 + n when killed by
    // signal n, or -1 when it is still running after timeout_ms.
    int wait_exit(int timeout_ms = kWaitMs);
    bool running();
    // Process id of the program (the pane's process).
    int pid();
    // A tmux command on this test's server, e.g. tmux({"resize-window", "-x", "60"}).
    CommandResult tmux(const std::vector<std::string>& args);

    const std::string& home() const { return home_dir_; }
    const std::string& xdg_home() const { return xdg_dir_; }
    // A file of the data directory, read as raw bytes ("" when missing).
    std::string read_file(const std::string& name) const;
    void write_file(const std::string& name, const std::string& bytes) const;

private:
    std::string temp_dir_;  // removed in TearDown
    std::string socket_;
    std::string home_dir_;
    std::string xdg_dir_;
    bool started_ = false;
    int starts_ = 0;  // servers started by this test
};
