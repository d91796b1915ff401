// The real program on a plain pseudo-terminal, where the test is the
// terminal: every byte the program sends is seen, nothing in between
// rewrites it (tmux would), and the test answers the program's questions as
// a terminal would, or not at all. A terminal smaller than 80x25 at start is
// asked to grow and given its size back at the end; REP is sent only to a
// terminal that said who it is, and the same session reads back the same in
// xterm.js headless (REP), in pyte (no REP) and in a pyte that repeats only
// ASCII.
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
#include <functional>
#include <random>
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
        struct winsize size {};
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
    bool wait_for(const std::string& text, size_t mark = 0, int timeout_ms = kWaitMs) {
        long long end = now_ms() + timeout_ms;
        while (seen_.find(text, mark) == std::string::npos) {
            if (now_ms() > end || !read_some(int(end - now_ms()))) return false;
        }
        return true;
    }
    // Reads until the program has been quiet for quiet_ms and waits for
    // input: it sleeps and does not run. A loaded machine can hold the
    // program back for longer than any pause, so quiet alone is no proof
    // that the frame is complete.
    void settle(int quiet_ms = 250) {
        long long end = now_ms() + kWaitMs;
        for (;;) {
            drain(quiet_ms);
            if (now_ms() >= end || exited() || (process_idle(pid_) && !read_some(0))) return;
        }
    }
    // Reads until the program has been quiet for quiet_ms, however busy.
    void drain(int quiet_ms) {
        while (read_some(quiet_ms)) {}
    }
    void send(const std::string& keys) { [[maybe_unused]] ssize_t n = write(fd_, keys.data(), keys.size()); }
    // Bytes in several writes, gap_ms apart, reading what comes meanwhile:
    // a terminal's answer as a slow line splits it.
    void send_split(const std::vector<std::string>& pieces, int gap_ms) {
        for (const std::string& piece : pieces) {
            send(piece);
            long long end = now_ms() + gap_ms;
            while (now_ms() < end) read_some(int(end - now_ms()));
        }
    }
    // The terminal takes a new size; the kernel tells the program by SIGWINCH.
    void resize(int rows, int cols) {
        struct winsize size {};
        size.ws_row = (unsigned short)rows;
        size.ws_col = (unsigned short)cols;
        ioctl(fd_, TIOCSWINSZ, &size);
    }
    void signal(int sig) { kill(pid_, sig); }
    // As wait_exit, while sig goes to the program every period_us.
    int wait_exit_signalled(int sig, int period_us, int timeout_ms = 10000) {
        if (status_ >= 0) return status_;
        long long end = now_ms() + timeout_ms;
        while (now_ms() < end) {
            kill(pid_, sig);
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                read_some(50);
                return status_;
            }
            read_some(0);
            usleep(useconds_t(period_us));
        }
        return -1;
    }
    int pid() const { return pid_; }
    bool exited() {
        int st = 0;
        if (status_ < 0 && waitpid(pid_, &st, WNOHANG) == pid_)
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_ >= 0;
    }
    // The exit status, 128 + n for signal n, -1 while still running.
    int wait_exit(int timeout_ms = kWaitMs) {
        if (status_ >= 0) return status_;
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
        struct pollfd p {
            fd_, POLLIN, 0
        };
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
    // A launcher entry "Nichts tun" that runs /bin/true.
    void add_true_program() {
        fs::create_symlink("/bin/true", dir_ + "/WAHR.EXE");
        std::ofstream(dir_ + "/PAX.PRG", std::ios::binary) << "WAHR\x10Nichts tun\r\n";
    }
    // From the bar to the launcher's list with that entry.
    static bool open_launcher(PtyProgram& p) {
        p.send("p");
        if (!p.wait_for("Externe Programme starten")) return false;
        p.settle();
        p.send("x");
        if (!p.wait_for("Nichts tun")) return false;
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
    bool terminal_grows;  // the terminal does what it is asked
    const char* request;  // "" for none
    const char* given_back;
};

TEST_F(PtyE2E, ASmallTerminalIsAskedToGrowAndGetsItsSizeBack) {
    const std::vector<GrowCase> table = {
        {"71x20, kitty's default", 20, 71, true, "\x1b[8;25;80t", "\x1b[8;20;71t"},
        {"80x24, the usual default, is enough", 24, 80, true, "", ""},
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
    add_true_program();
    PtyProgram p(dir_, 20, 71, {});
    ASSERT_TRUE(p.wait_for("\x1b[8;25;80t"));
    p.resize(25, 80);
    ASSERT_TRUE(reach_bar(p)) << shown(p.seen().substr(0, 400));
    ASSERT_TRUE(open_launcher(p)) << shown(p.seen());
    size_t before_start = p.seen().size();
    p.send("\x1b[B\r");
    EXPECT_EQ(p.wait_exit(), 0);
    std::string at_start = p.seen().substr(before_start);
    EXPECT_TRUE(has(at_start, "\x1b[8;20;71t")) << shown(at_start);
}

// At start, before the program has shown anything, Esc, q or Ctrl+C at the
// notice end it as found; other keys typed there are dropped.
TEST_F(PtyE2E, ATerminalThatDoesNotGrowShowsTheNoticeAndKeepsItsSize) {
    for (const char* quit : {"q", "\x1b", "\x03"}) {
        PtyProgram p(dir_, 20, 71, {});
        ASSERT_TRUE(p.wait_for("\x1b[8;25;80t"));
        // No resize: the terminal refused (or ignores the request).
        ASSERT_TRUE(p.wait_for("Das Fenster ist zu klein")) << shown(p.seen());
        EXPECT_TRUE(p.wait_for("80 x 24 Zeichen, es")) << shown(p.seen());
        EXPECT_TRUE(p.wait_for("hat 71 x 20.")) << shown(p.seen());
        EXPECT_FALSE(p.wait_for("F1 = Hilfe", 0, 300));
        p.send("xyz\r");
        p.settle();
        EXPECT_EQ(p.wait_exit(200), -1) << shown(quit);
        size_t before_end = p.seen().size();
        p.send(quit);
        EXPECT_EQ(p.wait_exit(), 0) << shown(quit);
        std::string at_end = p.seen().substr(before_end);
        EXPECT_TRUE(has(at_end, "\x1b[?1049l")) << shown(at_end);
        // Its size was never changed, so nothing is asked back; nothing was written.
        EXPECT_EQ(size_requests(at_end), 0) << shown(at_end);
        EXPECT_EQ(size_requests(p.seen()), 1);
        EXPECT_FALSE(fs::exists(dir_ + "/GEDAN.PKS")) << shown(quit);
    }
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

// --- who the terminal is -------------------------------------------------------

constexpr const char* kIdentify = "\x1b[>0q\x1b[c";

// Answers to XTVERSION and DA1 as the terminals send them, in pieces.
const std::vector<std::string> kXtermAnswer = {"\x1bP>|XTe", "rm(379)\x1b", "\\\x1b[?64;1;2;6;9;15;18;21;22c"};
const std::vector<std::string> kTmux33Answer = {"\x1bP", ">|tmux 3.3a\x1b\\", "\x1b[?1;2c"};
const std::vector<std::string> kTmux35Answer = {"\x1b", "P>|tmux 3.5a", "\x1b\\\x1b[", "?1;2c"};
const std::vector<std::string> kScreenAnswer = {"\x1b[?1;2c"};  // attributes only, as GNU screen
const std::vector<std::string> kKittyAnswer = {"\x1bP>|kitty(0.26.5)\x1b\\", "\x1b[?62;c"};
const std::vector<std::string> kStAnswer = {"\x1b[?6c"};  // st knows no XTVERSION
constexpr const char* kAltOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr const char* kAltBack = "\x1b[?1036;1039r";

const std::regex kAnyRep("\x1b\\[[0-9]*b");
// REP right after a character outside ASCII (the last byte of its UTF-8).
const std::regex kRepOfNonAscii("[\x80-\xbf]\x1b\\[[0-9]*b");
const std::regex kRepOfAscii("[\x20-\x7e]\x1b\\[[0-9]*b");

enum class Rep { none, ascii, any };

Rep rep_seen(const std::string& bytes) {
    if (std::regex_search(bytes, kRepOfNonAscii)) return Rep::any;
    return std::regex_search(bytes, kRepOfAscii) ? Rep::ascii : Rep::none;
}

const char* rep_name(Rep r) { return r == Rep::any ? "any" : r == Rep::ascii ? "ASCII" : "none"; }

struct IdentityCase {
    const char* what;
    std::vector<std::string> answer;  // empty: the terminal does not answer
    int gap_ms;                       // between the pieces
    Rep rep;
    bool alt_keys = false;  // the Alt modes follow the answer (xterm only)
};

TEST_F(PtyE2E, RepOnlyForATerminalThatSaidWhoItIsAndNoAnswerByteIsAKey) {
    const std::vector<IdentityCase> table = {
        {"xterm", kXtermAnswer, 60, Rep::any, true},
        {"tmux 3.3a", kTmux33Answer, 60, Rep::ascii},
        {"tmux 3.5a", kTmux35Answer, 150, Rep::any},
        {"kitty", kKittyAnswer, 0, Rep::none},
        {"st", kStAnswer, 0, Rep::none},
        {"attributes only (GNU screen)", kScreenAnswer, 0, Rep::none},
        {"no answer", {}, 0, Rep::none},
    };
    for (const IdentityCase& c : table) {
        PtyProgram p(dir_, 25, 80, {});
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.wait_for(kIdentify)) << c.what << ": " << shown(p.seen().substr(0, 300));
        // The first frames do not wait for an answer, and carry no REP.
        ASSERT_TRUE(p.wait_for("F1 = Hilfe") && p.wait_for("neu sortieren")) << c.what;
        p.settle();
        EXPECT_FALSE(std::regex_search(p.seen(), kAnyRep)) << c.what << ": REP before any answer";
        // No mode the terminal may not know goes before it said who it is.
        EXPECT_FALSE(has(p.seen(), "1036")) << c.what << ": " << shown(p.seen().substr(0, 300));
        // The answer, late and in pieces, changes nothing on the screen: no
        // byte of it is taken as a key by the card view. Only xterm gets the
        // Alt modes.
        size_t before_answer = p.seen().size();
        p.send_split(c.answer, c.gap_ms);
        p.settle(400);
        EXPECT_EQ(shown(p.seen().substr(before_answer)), c.alt_keys ? shown(kAltOn) : "") << c.what;
        // The bar, and the whole desktop again after a resize.
        p.send("\x1b");
        p.settle();
        p.resize(26, 80);
        p.settle();
        size_t mark = p.seen().size();
        p.resize(25, 80);
        p.settle();
        std::string repaint = p.seen().substr(mark);
        ASSERT_NE(repaint.find("F1 = Hilfe"), std::string::npos) << c.what << ": " << shown(repaint.substr(0, 300));
        EXPECT_STREQ(rep_name(rep_seen(repaint)), rep_name(c.rep)) << c.what;
        if (c.rep == Rep::ascii) {
            EXPECT_TRUE(std::regex_search(repaint, kAnyRep)) << c.what;
        }
        p.send("\x1b");
        EXPECT_EQ(p.wait_exit(), 0) << c.what;
        EXPECT_EQ(has(p.seen(), "1036"), c.alt_keys) << c.what << ": " << shown(p.seen().substr(before_answer));
    }
}

// An Esc typed while the answers are awaited is still the Esc key, and the
// program does not wait for a terminal that never answers.
TEST_F(PtyE2E, EscWhileTheAnswerIsAwaitedIsStillEsc) {
    PtyProgram p(dir_, 25, 80, {});
    ASSERT_TRUE(p.wait_for(kIdentify));
    ASSERT_TRUE(p.wait_for("neu sortieren"));
    p.settle(100);
    p.send("\x1b");  // the card view closes to the bar
    p.settle(400);
    p.send("\x1b");  // and Esc on the bar ends the program
    EXPECT_EQ(p.wait_exit(), 0);
}

// --- Alt keys as ESC and the key ---------------------------------------------

struct ExitCase {
    const char* what;
    std::function<void(PtyProgram&)> leave;
    int status;  // -2: any failure (a sanitizer reports a crash its own way)
};

TEST_F(PtyE2E, AltKeyModesAreSetForXtermAndGivenBackAtEveryExit) {
    add_true_program();
    const std::vector<ExitCase> table = {
        {"Esc on the bar", [](PtyProgram& p) { p.send("\x1b"); }, 0},
        {"SIGTERM", [](PtyProgram& p) { p.signal(SIGTERM); }, 0},
        {"SIGHUP", [](PtyProgram& p) { p.signal(SIGHUP); }, 0},
        {"a crash", [](PtyProgram& p) { p.signal(SIGSEGV); }, -2},
        {"Ctrl+Z, then Esc",
         [](PtyProgram& p) {
             p.send("\x1a");
             // Stopped (or, as here without job control, at once continued):
             // the modes go back while the shell has the terminal, and are
             // set again when the program takes it back.
             EXPECT_TRUE(p.wait_for(kAltBack)) << shown(p.seen());
             size_t back = p.seen().rfind(kAltBack);
             EXPECT_TRUE(p.wait_for(kAltOn, back)) << shown(p.seen().substr(back));
             p.settle();
             p.send("\x1b");
         },
         0},
        {"a program started by the launcher",
         [](PtyProgram& p) {
             ASSERT_TRUE(open_launcher(p)) << shown(p.seen());
             p.send("\x1b[B\r");
         },
         0},
    };
    for (const ExitCase& c : table) {
        PtyProgram p(dir_, 25, 80, {});
        ASSERT_TRUE(p.wait_for(kIdentify)) << c.what << ": " << shown(p.seen().substr(0, 300));
        p.send_split(kXtermAnswer, 0);
        ASSERT_TRUE(p.wait_for(kAltOn)) << c.what << ": " << shown(p.seen().substr(0, 300));
        ASSERT_TRUE(reach_bar(p)) << c.what;
        c.leave(p);
        int status = p.wait_exit();
        if (c.status == -2) EXPECT_GT(status, 0) << c.what;
        else EXPECT_EQ(status, c.status) << c.what;
        size_t last_on = p.seen().rfind(kAltOn);
        EXPECT_NE(p.seen().find(kAltBack, last_on), std::string::npos)
            << c.what << ": " << shown(p.seen().substr(p.seen().size() > 300 ? p.seen().size() - 300 : 0));
    }
}

// --- REP in real emulators -----------------------------------------------------

// The same keys on the same data, each answer taken as one frame; the
// terminal answers who it is (late, in pieces) or not at all.
std::vector<std::string> record_session(const std::string& dir, const std::vector<std::string>& answer) {
    std::vector<std::string> frames;
    PtyProgram p(dir, 25, 80, {});
    if (!p.wait_for("F1 = Hilfe") || !p.wait_for("neu sortieren")) return frames;
    p.settle(400);
    p.send_split(answer, 40);
    p.settle(300);
    frames.push_back(p.seen());
    for (const char* key : {"\x1b", "\x1b[C", "\x1b[C", "\x1b[C", "\x1b[D", "e"}) {
        size_t mark = p.seen().size();
        p.send(key);
        p.settle(400);
        frames.push_back(p.seen().substr(mark));
    }
    // The whole screen once more.
    size_t mark = p.seen().size();
    p.resize(26, 80);
    p.settle();
    p.resize(25, 80);
    p.settle(400);
    frames.push_back(p.seen().substr(mark));
    p.signal(SIGTERM);
    p.wait_exit();
    return frames;
}

std::vector<std::string> replayed(const std::string& command) {
    std::vector<std::string> lines;
    std::istringstream in(run_command({"sh", "-c", command + " 2>&1"}).output);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Only the characters of a dump line ("0041/p7/p4/- ..." per cell): pyte
// and xterm.js write the 256 colours differently.
std::string glyphs_of(const std::string& dump_line) {
    std::string g;
    std::istringstream in(dump_line);
    for (std::string cell; in >> cell;) g += cell.substr(0, cell.find('/')) + " ";
    return g;
}

// Every row of every frame the same (the cursor lines are left out: the
// cursor is hidden, its place free).
void expect_same_screens(const std::vector<std::string>& got, const std::vector<std::string>& want, const char* what,
                         bool glyphs_only) {
    ASSERT_EQ(got.size(), want.size()) << what << "\n" << (got.empty() ? "" : got[0]);
    for (size_t i = 0; i < want.size(); ++i) {
        if (i % 26 == 0) continue;
        std::string a = glyphs_only ? glyphs_of(got[i]) : got[i], b = glyphs_only ? glyphs_of(want[i]) : want[i];
        ASSERT_EQ(a, b) << what << ", frame " << i / 26 << ", row " << i % 26 << ":\n"
                        << row_text(got[i]) << "\n"
                        << row_text(want[i]);
    }
}

TEST_F(PtyE2E, ASessionReadsBackTheSameWithAndWithoutRep) {
    ASSERT_EQ(access((kReplayDir + "/node_modules/@xterm/headless").c_str(), F_OK), 0)
        << "run npm ci in " << kReplayDir;
    std::vector<std::string> xterm = record_session(dir_, kXtermAnswer);
    std::vector<std::string> tmux33 = record_session(dir_, kTmux33Answer);
    std::vector<std::string> unknown = record_session(dir_, {});
    ASSERT_EQ(xterm.size(), 8u);
    ASSERT_EQ(tmux33.size(), 8u);
    ASSERT_EQ(unknown.size(), 8u);
    std::string all_xterm, all_tmux33, all_unknown;
    for (const std::string& f : xterm) all_xterm += f;
    for (const std::string& f : tmux33) all_tmux33 += f;
    for (const std::string& f : unknown) all_unknown += f;
    ASSERT_EQ(rep_seen(all_xterm), Rep::any) << "xterm: no REP of the shade";
    ASSERT_EQ(rep_seen(all_tmux33), Rep::ascii);
    ASSERT_FALSE(std::regex_search(all_unknown, kAnyRep)) << "REP sent to a terminal that did not say who it is";

    const std::string node = "node " + kReplayDir + "/xterm_replay.js 80 25 ";
    const std::string pyte = "/usr/bin/python3 " + kReplayDir + "/pyte_replay.py 80 25 ";
    std::string xs = write_frames(dir_ + "/xterm.stream", xterm);
    std::string ts = write_frames(dir_ + "/tmux33.stream", tmux33);
    std::string us = write_frames(dir_ + "/unknown.stream", unknown);
    std::vector<std::string> reference = replayed(node + xs);
    ASSERT_EQ(reference.size(), size_t(8 * 26)) << (reference.empty() ? "" : reference[0]);
    expect_same_screens(replayed(node + us), reference, "xterm.js, no REP", false);
    expect_same_screens(replayed(pyte + us), reference, "pyte, no REP", true);
    std::vector<std::string> pyte_plain = replayed(pyte + us);
    expect_same_screens(replayed(pyte + us + " ascii-rep"), pyte_plain, "pyte repeating ASCII, no REP", false);
    expect_same_screens(replayed(pyte + ts + " ascii-rep"), pyte_plain, "pyte repeating ASCII, tmux 3.3a", false);
    // And the screens are the program's: the help hint after the start, the
    // settings form after "e".
    EXPECT_NE(row_text(reference[25]).find("F1 = Hilfe"), std::string::npos) << row_text(reference[25]);
    std::string form;
    for (size_t r = 6 * 26 + 1; r < 7 * 26; ++r) form += row_text(reference[r]) + "\n";
    EXPECT_NE(form.find("Ihres Druckers"), std::string::npos) << form;
}

// --- random sessions and the end ---------------------------------------------

// Keys a user may press anywhere; none stops the program (Ctrl+Z) or waits
// for a printer (the printer is a file).
const std::vector<std::string> kRandomKeys = {"\x1b",    "\r",      "\t",
                                              "\x1b[A",  "\x1b[B",  "\x1b[C",
                                              "\x1b[D",  "\x1b[5~", "\x1b[6~",
                                              "\x1b[H",  "\x1b[F",  "\x1bOP",
                                              "\x1b[2~", "\x1b[3~", "\x7f",
                                              "g",       "m",       "n",
                                              "a",       "d",       "e",
                                              "s",       "k",       "t",
                                              "u",       "q",       "j",
                                              "x",       "1",       "3",
                                              "A",       "Hallo ",  "\xc3\xa4\xc3\xb6\xc3\xbc ",
                                              "\x19"};

// The program's session from the bar: random keys with short pauses, then
// Esc (and F) until it has ended; with hang_up, SIGHUP every 0.2 ms from the first
// of those Esc keys on, so that hang-ups arrive while it ends and exits.
// Gives the exit status, -1 when it did not end.
int random_session(PtyProgram& p, std::mt19937& rng, bool hang_up) {
    std::uniform_int_distribution<size_t> key(0, kRandomKeys.size() - 1);
    std::uniform_int_distribution<int> count(5, 40);
    for (int n = count(rng); n > 0 && !p.exited(); --n) {
        size_t k = key(rng);
        p.send(kRandomKeys[k]);
        p.drain(15);
    }
    if (hang_up) {
        p.send("\x1b");
        return p.wait_exit_signalled(SIGHUP, 200);
    }
    // F answers the display question, which Esc does not leave; the pauses
    // keep F from following an Esc as Alt+F, or from being thrown away as a
    // key typed ahead of the question.
    for (int n = 0; n < 60 && !p.exited(); ++n) {
        bool f = n % 4 == 3;
        if (f) p.drain(300);
        p.send(f ? "f" : "\x1b");
        p.drain(80);
    }
    return p.wait_exit(10000);
}

// What a sanitizer (or the C++ runtime) would have said on the terminal.
bool sanitizer_spoke(const std::string& bytes) {
    return has(bytes, "Sanitizer") || has(bytes, "runtime error:") || has(bytes, "terminate called");
}

// GEDAN_PTY_SESSIONS sets how many (200 for a thorough run); every third
// ends under hang-ups.
TEST_F(PtyE2E, RandomSessionsEndInOrderAlsoUnderHangUpsDuringTheEnd) {
    const char* wanted = std::getenv("GEDAN_PTY_SESSIONS");
    int sessions = wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : 12;
    for (int i = 0; i < sessions; ++i) {
        std::mt19937 rng(unsigned(1000 + i));
        bool hang_up = i % 3 == 2;
        // Each on a data directory of its own, which starts in the card file.
        const std::string data = dir_ + "/" + std::to_string(i);
        fs::create_directory(data);
        fs::copy_file(dir_ + "/PAX.INI", data + "/PAX.INI");
        PtyProgram p(data, 25, 80,
                     {"GEDAN_PRINTER=file:" + data + "/printer.out", "XDG_STATE_HOME=" + data + "/state"});
        ASSERT_TRUE(p.started());
        // Answered as GNU screen does, so a lone Esc is Esc after the usual wait.
        ASSERT_TRUE(p.wait_for(kIdentify));
        p.send(kScreenAnswer[0]);
        ASSERT_TRUE(reach_bar(p)) << "session " << i << ": " << shown(p.seen().substr(0, 400));
        int status = random_session(p, rng, hang_up);
        std::string tail = p.seen().size() > 2000 ? p.seen().substr(p.seen().size() - 2000) : p.seen();
        EXPECT_EQ(status, 0) << "session " << i << (hang_up ? " (hang-ups)" : "") << ": " << shown(tail);
        EXPECT_FALSE(sanitizer_spoke(p.seen())) << "session " << i << ": " << shown(tail);
        if (status != 0 || sanitizer_spoke(p.seen())) break;
    }
}

}  // namespace
