// The real program inside GNU screen, on a pseudo-terminal where the test is
// the terminal outside screen (an xterm that sends Meta as 8 bits until told
// otherwise): every byte screen passes out is seen, and the test answers the
// questions that come through screen's pass-through as xterm would.
//
// Under screen the program leaves mouse tracking off (with it on, screen
// holds a lone Esc until the next key), so a lone Esc arrives by itself;
// the Alt modes go to the outer terminal through the pass-through and come
// back at the end; and the window is left clear with the prompt on row 1.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_support.h"

namespace {

namespace fs = std::filesystem;

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) s += c == 0x1b ? std::string("ESC") : std::string(1, char(c));
    return s;
}

bool has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

// What xterm 379 answers to XTVERSION and the primary device attributes.
const std::string kXtermAnswer = "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c";
const std::string kIdentify = "\x1b[>0q\x1b[c";
const std::string kAltOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
const std::string kAltBack = "\x1b[?1036;1039r";

// screen with one window running a shell command, in a pty of 80 x 25; its
// sockets, its HOME (no user's .screenrc) and the data directory in a
// temporary directory. The system's screenrc applies, as for a new user.
class ScreenSession {
public:
    ScreenSession(const std::string& dir, const std::string& command, bool answer_as_xterm)
        : dir_(dir), answer_(answer_as_xterm) {
        fs::create_directories(dir_ + "/screens");
        chmod((dir_ + "/screens").c_str(), 0700);
        name_ = "gedan-test-" + std::to_string(getpid());
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            unsetenv("TMUX");
            unsetenv("STY");
            setenv("TERM", "xterm", 1);
            setenv("HOME", dir_.c_str(), 1);
            setenv("SCREENDIR", (dir_ + "/screens").c_str(), 1);
            setenv("GEDAN_HOME", (dir_ + "/data").c_str(), 1);
            setenv("XDG_DATA_HOME", dir_.c_str(), 1);
            setenv("GEDAN_SOUND", "off", 1);
            execlp("screen", "screen", "-S", name_.c_str(), "sh", "-c", command.c_str(), (char*)nullptr);
            _exit(127);
        }
    }
    ~ScreenSession() {
        screen_command({"quit"});
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0; }
    // Reads until the text has come after mark.
    bool wait_for(const std::string& text, size_t mark = 0, int timeout_ms = 8000) {
        long long end = now_ms() + timeout_ms;
        while (seen_.find(text, mark) == std::string::npos)
            if (now_ms() > end || !read_some(int(end - now_ms()))) return false;
        return true;
    }
    void settle(int quiet_ms = 400) {
        while (read_some(quiet_ms)) {}
    }
    void send(const std::string& keys) { [[maybe_unused]] ssize_t n = write(fd_, keys.data(), keys.size()); }
    // Alt and a letter as the xterm outside sends it: as ESC and the letter
    // once the Alt modes reached it, else as the letter with the eighth bit
    // set, in UTF-8 (Alt+W is "÷").
    void send_alt(char letter) {
        if (has(seen_, kAltOn)) return send(std::string("\x1b") + letter);
        unsigned char meta = static_cast<unsigned char>(letter) | 0x80;
        send({char(0xC0 | meta >> 6), char(0x80 | (meta & 0x3F))});
    }
    const std::string& seen() const { return seen_; }
    // The window's text as screen holds it, one line per row.
    std::vector<std::string> window_rows() {
        std::string path = dir_ + "/hardcopy";
        fs::remove(path);
        screen_command({"hardcopy", path});
        for (int i = 0; i < 200 && !fs::exists(path); ++i) read_some(25);
        std::ifstream in(path);
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        return rows;
    }

private:
    void screen_command(std::vector<std::string> args) {
        std::vector<std::string> argv = {"env", "SCREENDIR=" + dir_ + "/screens", "screen", "-S", name_, "-X"};
        argv.insert(argv.end(), args.begin(), args.end());
        run_command(argv);
    }
    bool read_some(int timeout_ms) {
        struct pollfd p {
            fd_, POLLIN, 0
        };
        if (poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) <= 0) return false;
        char buf[65536];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        seen_.append(buf, size_t(n));
        // screen passes the program's questions on as they stand; xterm answers.
        if (answer_ && !answered_ && has(seen_, kIdentify)) {
            answered_ = true;
            send(kXtermAnswer);
        }
        return true;
    }
    std::string dir_, name_;
    bool answer_ = false, answered_ = false;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string seen_;
};

class ScreenE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run_command({"sh", "-c", "command -v screen"}).status, 0)
            << "GNU screen is not installed (apt-get install screen; .ci/run does)";
        std::string pattern = (fs::temp_directory_path() / "gedan-screen-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        fs::create_directories(dir_ + "/data");
        std::ofstream(dir_ + "/data/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
        std::ofstream(dir_ + "/data/AT.NRT", std::ios::binary) << "Einkaufen\r\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // gedan in the window, then a line the test can see the end by.
    std::string command() const { return std::string("'") + GEDAN_BINARY + "'; echo ENDE; exec sleep 60"; }
    std::string dir_;
};

TEST_F(ScreenE2E, EscComesAloneAltWorksThroughThePassThroughAndTheEndIsClear) {
    ScreenSession s(dir_, command(), true);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Einkaufen")) << shown(s.seen());
    ASSERT_TRUE(s.wait_for(kAltOn)) << "the Alt modes for the xterm outside: " << shown(s.seen());
    s.settle();
    // The memo's editor: Alt+W comes as ESC w, and W A opens the search box.
    size_t mark = s.seen().size();
    s.send("a");
    ASSERT_TRUE(s.wait_for("Memo aendern", mark)) << shown(s.seen().substr(mark));
    s.settle();
    mark = s.seen().size();
    s.send_alt('w');
    s.settle();
    s.send("a");
    ASSERT_TRUE(s.wait_for("Suchbegriff", mark)) << shown(s.seen().substr(mark));
    EXPECT_FALSE(has(s.seen().substr(mark), "÷")) << shown(s.seen().substr(mark));
    s.send("\x1b");  // the box
    s.settle();
    mark = s.seen().size();
    s.send("\x1b");  // the editor, back to the memo's menu (its text under the editor drawn again)
    ASSERT_TRUE(s.wait_for("kaufen", mark)) << shown(s.seen().substr(mark));
    s.settle();
    // A lone Esc leaves the memo without a further key.
    mark = s.seen().size();
    long long sent = now_ms();
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for("sortieren", mark)) << shown(s.seen().substr(mark));
    ::testing::Test::RecordProperty("esc_to_card_view_ms", int(now_ms() - sent));
    s.settle();
    // Esc to the bar, and on the bar Esc ends the program.
    for (int attempt = 0; attempt < 10 && !s.wait_for("ENDE", mark, 1000); ++attempt) s.send("\x1b");
    ASSERT_TRUE(s.wait_for("ENDE", mark)) << shown(s.seen().substr(mark));
    // No mouse mode went out: screen would hold a lone Esc.
    EXPECT_FALSE(has(s.seen(), "\x1b[?1000h")) << shown(s.seen().substr(0, 600));
    EXPECT_FALSE(has(s.seen(), "\x1b[?1002h")) << shown(s.seen().substr(0, 600));
    // The Alt modes went back to the outer terminal.
    EXPECT_NE(s.seen().find(kAltBack, s.seen().rfind(kAltOn)), std::string::npos) << shown(s.seen());
    // Screen keeps no alternate screen by default: the window was cleared
    // and the shell's line stands on its first row.
    std::vector<std::string> rows = s.window_rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "ENDE");
    for (size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r].find_first_not_of(' '), std::string::npos) << r;
}

// An outer terminal that is not xterm (or says nothing) gets no Alt mode.
TEST_F(ScreenE2E, NoAltModesForAnOuterTerminalThatIsNotXterm) {
    ScreenSession s(dir_, command(), false);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("Einkaufen")) << shown(s.seen());
    ASSERT_TRUE(s.wait_for(kIdentify)) << shown(s.seen());
    s.settle();
    // Esc leaves the memo, the card view and, on the bar, the program.
    for (int attempt = 0; attempt < 10 && !s.wait_for("ENDE", 0, 1000); ++attempt) s.send("\x1b");
    ASSERT_TRUE(s.wait_for("ENDE")) << shown(s.seen());
    EXPECT_FALSE(has(s.seen(), "1036")) << shown(s.seen());
}

}  // namespace
