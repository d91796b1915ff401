// The real program on a plain pseudo-terminal, where the test is the
// terminal: every byte the program sends is seen, nothing in between
// rewrites it (tmux would). A terminal smaller than 80x25 at start is asked
// to grow and given its size back at the end; the renderer's REP, replayed
// into xterm.js headless, shows the same screen as the same session drawn
// without it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kReplayDir = std::string(GEDAN_SOURCE_DIR) + "/tests/e2e/replay";

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string make_temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "gedan-pty-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? buf.data() : "";
}

// The program on the slave side of a pty; this side reads all it sends.
class PtyProgram {
public:
    PtyProgram(const std::string& data_dir, int rows, int cols, const std::vector<std::string>& env) {
        struct winsize size{};
        size.ws_row = (unsigned short)rows;
        size.ws_col = (unsigned short)cols;
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            unsetenv("TMUX");
            unsetenv("STY");
            unsetenv("COLORTERM");
            setenv("TERM", "xterm-256color", 1);
            setenv("GEDAN_HOME", data_dir.c_str(), 1);
            setenv("XDG_DATA_HOME", data_dir.c_str(), 1);
            setenv("GEDAN_SOUND", "off", 1);
            for (const std::string& e : env) putenv(strdup(e.c_str()));
            execl(GEDAN_BINARY, GEDAN_BINARY, (char*)nullptr);
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0; }

    // Reads until the text has come after what was seen before mark.
    bool wait_for(const std::string& text, size_t mark = 0, int timeout_ms = 5000) {
        long long end = now_ms() + timeout_ms;
        while (seen_.find(text, mark) == std::string::npos) {
            if (now_ms() > end || !read_some(int(end - now_ms()))) return false;
        }
        return true;
    }
    // Reads until the program has been quiet for quiet_ms.
    void settle(int quiet_ms = 250) {
        while (read_some(quiet_ms)) {
        }
    }
    void send(const std::string& keys) { [[maybe_unused]] ssize_t n = write(fd_, keys.data(), keys.size()); }
    // The terminal takes a new size; the kernel tells the program by SIGWINCH.
    void resize(int rows, int cols) {
        struct winsize size{};
        size.ws_row = (unsigned short)rows;
        size.ws_col = (unsigned short)cols;
        ioctl(fd_, TIOCSWINSZ, &size);
    }
    void signal(int sig) { kill(pid_, sig); }
    // The exit status, 128 + n for signal n, -1 while still running.
    int wait_exit(int timeout_ms = 5000) {
        long long end = now_ms() + timeout_ms;
        while (now_ms() < end) {
            read_some(25);
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                read_some(50);
                return status_;
            }
        }
        return -1;
    }
    const std::string& seen() const { return seen_; }

private:
    bool read_some(int timeout_ms) {
        struct pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms) <= 0) return false;
        char buf[65536];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        seen_.append(buf, size_t(n));
        return true;
    }
    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = -1;
    std::string seen_;
};

class PtyE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir();
        ASSERT_FALSE(dir_.empty());
        std::ofstream(dir_ + "/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Past the card view the program opens by itself, to the main menu bar.
    static bool reach_bar(PtyProgram& p) {
        if (!p.wait_for("F1 = Hilfe") || !p.wait_for("neu sortieren")) return false;
        p.settle();
        p.send("\x1b");
        p.settle();
        return true;
    }
    std::string dir_;
};

bool has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

// XTWINOPS size requests (CSI 8 ; rows ; cols t) in the bytes.
int size_requests(const std::string& bytes) {
    static const std::regex request("\x1b\\[8;[0-9]+;[0-9]+t");
    return int(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), request), std::sregex_iterator()));
}

std::string shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) s += c == 0x1b ? std::string("ESC") : std::string(1, char(c));
    return s;
}

struct GrowCase {
    const char* what;
    int rows, cols;
    bool terminal_grows;   // the terminal does what it is asked
    const char* request;   // "" for none
    const char* given_back;
};

TEST_F(PtyE2E, ASmallTerminalIsAskedToGrowAndGetsItsSizeBack) {
    const std::vector<GrowCase> table = {
        {"80x24, the usual default", 24, 80, true, "\x1b[8;25;80t", "\x1b[8;24;80t"},
        {"too narrow, rows to spare", 30, 70, true, "\x1b[8;30;80t", "\x1b[8;30;70t"},
        {"too short, wider than needed", 20, 100, true, "\x1b[8;25;100t", "\x1b[8;20;100t"},
        {"large enough", 25, 80, true, "", ""},
        {"larger", 40, 120, true, "", ""},
    };
    for (const GrowCase& c : table) {
        PtyProgram p(dir_, c.rows, c.cols, {});
        ASSERT_TRUE(p.started());
        if (*c.request) {
            ASSERT_TRUE(p.wait_for(c.request)) << c.what << ": " << shown(p.seen().substr(0, 200));
            // The request comes before the program takes the screen.
            EXPECT_EQ(p.seen().find(c.request), 0u) << c.what << ": " << shown(p.seen().substr(0, 200));
            int rows = 0, cols = 0;
            std::sscanf(c.request, "\x1b[8;%d;%dt", &rows, &cols);
            p.resize(rows, cols);
        }
        ASSERT_TRUE(reach_bar(p)) << c.what << ": " << shown(p.seen().substr(0, 400));
        size_t before_end = p.seen().size();
        p.send("\x1b");  // Esc on the bar ends the program
        EXPECT_EQ(p.wait_exit(), 0) << c.what;
        if (*c.request) {
            EXPECT_EQ(size_requests(p.seen()), 2) << c.what;
        }
        std::string at_end = p.seen().substr(before_end);
        if (*c.given_back) {
            EXPECT_TRUE(has(at_end, c.given_back)) << c.what << ": " << shown(at_end);
            // Given back after the screen is: the last bytes the program sends.
            EXPECT_EQ(at_end.rfind(c.given_back) + std::string(c.given_back).size(), at_end.size())
                << c.what << ": " << shown(at_end);
        } else {
            EXPECT_EQ(size_requests(p.seen()), 0) << c.what << ": " << shown(p.seen().substr(0, 200));
        }
    }
}

// A program started from P.A.X. finds the terminal at the size the shell had.
TEST_F(PtyE2E, AProgramStartedInPlaceGetsTheSizeFoundAtStart) {
    fs::create_symlink("/bin/true", dir_ + "/WAHR.EXE");
    std::ofstream(dir_ + "/PAX.PRG", std::ios::binary) << "WAHR\x10Nichts tun\r\n";
    PtyProgram p(dir_, 24, 80, {});
    ASSERT_TRUE(p.wait_for("\x1b[8;25;80t"));
    p.resize(25, 80);
    ASSERT_TRUE(reach_bar(p)) << shown(p.seen().substr(0, 400));
    p.send("p");
    ASSERT_TRUE(p.wait_for("Externe Programme starten")) << shown(p.seen());
    p.settle();
    p.send("x");
    ASSERT_TRUE(p.wait_for("Nichts tun")) << shown(p.seen());
    p.settle();
    size_t before_start = p.seen().size();
    p.send("\x1b[B\r");
    EXPECT_EQ(p.wait_exit(), 0);
    std::string at_start = p.seen().substr(before_start);
    EXPECT_TRUE(has(at_start, "\x1b[8;24;80t")) << shown(at_start);
}

TEST_F(PtyE2E, ATerminalThatDoesNotGrowShowsTheNoticeAndKeepsItsSize) {
    PtyProgram p(dir_, 24, 80, {});
    ASSERT_TRUE(p.wait_for("\x1b[8;25;80t"));
    // No resize: the terminal refused (or ignores the request).
    ASSERT_TRUE(p.wait_for("Das Fenster ist zu klein")) << shown(p.seen());
    EXPECT_TRUE(p.wait_for("80 x 25")) << shown(p.seen());
    EXPECT_FALSE(p.wait_for("F1 = Hilfe", 0, 300));
    size_t before_end = p.seen().size();
    p.signal(SIGTERM);
    p.wait_exit();
    // Its size was never changed, so nothing is asked back.
    EXPECT_EQ(size_requests(p.seen().substr(before_end)), 0) << shown(p.seen().substr(before_end));
    EXPECT_EQ(size_requests(p.seen()), 1);
}

// --- REP in a real emulator ----------------------------------------------------

// One frame per step of the session, in the form xterm_replay.js reads.
std::string write_frames(const std::string& path, const std::vector<std::string>& frames) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& f : frames) out << f.size() << "\n" << f;
    return path;
}

// The text of one row of an emulator dump ("0041/p7/p4/- ..." per cell),
// ASCII only, other characters as '?'.
std::string row_text(const std::string& dump_line) {
    std::string text;
    std::istringstream in(dump_line);
    for (std::string cell; in >> cell;) {
        unsigned cp = unsigned(std::stoul(cell.substr(0, cell.find('/')), nullptr, 16));
        text += cp < 128 ? char(cp) : '?';
    }
    return text;
}

// The same keys on the same data, each answer taken as one frame.
std::vector<std::string> record_session(const std::string& dir, const std::vector<std::string>& env) {
    std::vector<std::string> frames;
    PtyProgram p(dir, 25, 80, env);
    if (!p.wait_for("F1 = Hilfe") || !p.wait_for("neu sortieren")) return frames;
    p.settle(400);
    frames.push_back(p.seen());
    for (const char* key : {"\x1b", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[D", "e"}) {
        size_t mark = p.seen().size();
        p.send(key);
        p.settle(400);
        frames.push_back(p.seen().substr(mark));
    }
    p.signal(SIGTERM);
    p.wait_exit();
    return frames;
}

TEST_F(PtyE2E, RepReadsBackInXtermJsAsTheSameScreenWithoutIt) {
    ASSERT_EQ(access((kReplayDir + "/node_modules/@xterm/headless").c_str(), F_OK), 0)
        << "run npm ci in " << kReplayDir;
    // An xterm-256color entry without rep, so the program draws every character.
    std::string terminfo = dir_ + "/terminfo";
    std::string source = dir_ + "/norep.src";
    ASSERT_EQ(std::system(("infocmp -x xterm-256color | sed 's/\\brep=[^,]*,//' > " + source + " && tic -x -o " +
                           terminfo + " " + source)
                              .c_str()),
              0);
    std::vector<std::string> with_rep = record_session(dir_, {});
    std::vector<std::string> without = record_session(dir_, {"TERMINFO=" + terminfo});
    ASSERT_EQ(with_rep.size(), 7u);
    ASSERT_EQ(without.size(), 7u);

    std::string all_rep, all_plain;
    for (const std::string& f : with_rep) all_rep += f;
    for (const std::string& f : without) all_plain += f;
    const std::regex rep("\x1b\\[[0-9]*b");
    ASSERT_TRUE(std::regex_search(all_rep, rep)) << "no REP sent";
    ASSERT_FALSE(std::regex_search(all_plain, rep)) << "REP sent without rep in terminfo";
    // Runs of a character outside ASCII are repeated too (the desktop's shade).
    EXPECT_TRUE(has(all_rep, "\xe2\x96\x92\x1b[")) << "no REP of the shade";

    std::string a = write_frames(dir_ + "/rep.stream", with_rep);
    std::string b = write_frames(dir_ + "/plain.stream", without);
    std::string got_rep = run_command({"sh", "-c", "node " + kReplayDir + "/xterm_replay.js 80 25 " + a + " 2>&1"}).output;
    std::string got_plain = run_command({"sh", "-c", "node " + kReplayDir + "/xterm_replay.js 80 25 " + b + " 2>&1"}).output;
    std::vector<std::string> rep_lines, plain_lines;
    std::istringstream ra(got_rep), rb(got_plain);
    for (std::string l; std::getline(ra, l);) rep_lines.push_back(l);
    for (std::string l; std::getline(rb, l);) plain_lines.push_back(l);
    ASSERT_EQ(rep_lines.size(), size_t(7 * 26)) << got_rep.substr(0, 2000);
    ASSERT_EQ(plain_lines.size(), rep_lines.size()) << got_plain.substr(0, 2000);
    for (size_t i = 0; i < rep_lines.size(); ++i) {
        if (i % 26 == 0) continue;  // the cursor line: the cursor is hidden, its place free
        ASSERT_EQ(rep_lines[i], plain_lines[i]) << "frame " << i / 26 << ", row " << i % 26 << ":\n"
                                                << row_text(rep_lines[i]) << "\n"
                                                << row_text(plain_lines[i]);
    }
    // And the screens are the program's: the help hint after the start, the
    // settings form at the end.
    EXPECT_NE(row_text(rep_lines[25]).find("F1 = Hilfe"), std::string::npos) << row_text(rep_lines[25]);
    std::string last;
    for (size_t r = 6 * 26 + 1; r < 7 * 26; ++r) last += row_text(rep_lines[r]) + "\n";
    EXPECT_NE(last.find("Ihres Druckers"), std::string::npos) << last;
}

}  // namespace
