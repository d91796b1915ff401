// The tmux harness: one private tmux server per test, commands run without a
// shell, the screen read with capture-pane.
#include "tmux_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Keeps a program in a detached tmux pane, feeds it input and reads back its screen and exit
// status. Each tmux request is a separate client process started by run_command, which finds the
// server through the socket that start chose, so start must come before input, captures or waits.
// Nothing announces a redraw; the wait methods poll captures until a deadline. The configuration,
// sockets and the program's home all lie in one temporary directory, which TearDown removes after
// stopping the server.
extern char** environ;

namespace {

constexpr int kPollMs = 25;

// Splits the time because nanosleep refuses 1000000000 ns or more: 1500 ms becomes 1 s and
// 500000000 ns. A signal can cut the sleep short, which the polling loops bear since they look at
// the clock themselves.
void sleep_ms(int ms) {
    struct timespec ts {
        ms / 1000, (ms % 1000) * 1000000L
    };
    nanosleep(&ts, nullptr);
}

// The monotonic clock keeps the deadlines right when the system time is set during a test.
long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gedan-e2e-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer that
    // ends in a zero byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

std::string hex_byte(unsigned char b) {
    static const char* digits = "0123456789abcdef";
    return std::string{digits[b >> 4], digits[b & 15]};
}

bool has_var(const std::vector<std::pair<std::string, std::string>>& env, const std::string& name) {
    for (const auto& [k, v] : env)
        if (k == name) return true;
    return false;
}

// The exit status of a process that has ended but was not collected yet
// (field 52 of /proc/PID/stat), -1 when it is not such a process.
int zombie_status(int pid) {
    if (pid <= 0) return -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name stands in parentheses and may itself hold spaces or a parenthesis, so the
    // fields are counted from the last one.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    // Two placeholders for the fields cut off make f[n - 1] field n: the state is f[2] and the
    // exit status f[51].
    std::vector<std::string> f{"pid", "comm"};
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.size() < 52 || f[2] != "Z") return -1;
    int raw = std::atoi(f[51].c_str());
    // The field has the form waitpid delivers: 768 is an exit with 3, and 6 is death by signal 6,
    // returned as 134.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

// The run time of a process's threads and its children's (ns, from
// schedstat), and whether all of them sleep; false when pid is gone.
bool add_run_state(int pid, long long& run_ns, bool& asleep) {
    // run_ns is only added to and asleep only ever cleared, so the caller must begin with 0 and
    // true. If the directory cannot be opened the loop does not run, and the result is false.
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(dir, ec)) {
        const std::string t = task.path().string();
        std::ifstream sched(t + "/schedstat");
        long long ns = 0;
        // A thread can end between the listing and this read; it is then left out.
        if (!(sched >> ns)) continue;
        any = true;
        run_ns += ns;
        std::ifstream stat(t + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
        // Sleeping, stopped or ended; R runs or waits for a CPU, D for the disk.
        if (state != 'S' && state != 'T' && state != 't' && state != 'Z') asleep = false;
        std::ifstream children(t + "/children");
        // The result is ignored on purpose of the return value's meaning: it tells whether pid
        // itself was found, and a child that has just ended does not change that.
        for (int child; children >> child;) add_run_state(child, run_ns, asleep);
    }
    return any;
}

}  // namespace

// Sleeping at both samples is not enough, as the process could have woken and slept again in
// between. An unchanged run time rules that out, down to the child processes.
bool process_idle(int pid, int quiet_ms) {
    long long before = 0, after = 0;
    bool asleep_before = true, asleep_after = true;
    if (pid <= 0 || !add_run_state(pid, before, asleep_before) || !asleep_before) return false;
    sleep_ms(quiet_ms);
    if (!add_run_state(pid, after, asleep_after)) return false;
    return asleep_after && after == before;
}

void set_fixture_time(const std::string& path) {
    struct timespec times[2] = {{kFixtureTime, 0}, {kFixtureTime, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// argv must not be empty, as its first entry names the program, looked up in PATH. If the pipe or
// the spawn fails, the result keeps its initial status. Standard error is discarded, so output
// holds standard output alone.
CommandResult run_command(const std::vector<std::string>& argv) {
    CommandResult result;
    int out[2];
    if (pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the output.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return result;
    }
    char buf[4096];
    ssize_t n;
    // Reads to the end before waiting for the child: one that writes more than the pipe holds
    // would block, and a wait placed first would never return.
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.output.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void TmuxTest::SetUp() {
    temp_dir_ = make_temp_dir();
    ASSERT_FALSE(temp_dir_.empty()) << "no temporary directory";
    home_dir_ = temp_dir_ + "/home";
    xdg_dir_ = temp_dir_ + "/xdg";
    std::filesystem::create_directories(home_dir_);
    std::filesystem::create_directories(xdg_dir_);
}

// Also runs when SetUp failed, hence the check for an empty path. The server goes first, so that
// its program is told to end before its directory is deleted.
void TmuxTest::TearDown() {
    if (started_) tmux({"kill-server"});
    if (!temp_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp_dir_, ec);
    }
}

CommandResult TmuxTest::tmux(const std::vector<std::string>& args) {
    // Without -f, the server would read the user's own tmux configuration.
    std::vector<std::string> argv{"tmux", "-S", socket_, "-f", temp_dir_ + "/tmux.conf"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
}

void TmuxTest::start(const std::string& program, const TmuxOptions& options) {
    // Without a client the window takes default-size, so it must be the
    // requested size too, or the pane is resized under the program.
    std::ofstream conf(temp_dir_ + "/tmux.conf");
    // remain-on-exit keeps the pane after the program ends, so that its last screen and exit
    // status can still be asked for.
    conf << "set -g escape-time 0\n"
            "set -g remain-on-exit on\n"
            "set -g status off\n"
            "set -g default-terminal tmux-256color\n"
            "set -g default-size "
         << options.cols << "x" << options.rows << "\n";
    // The server reads the file when new-session starts it, so the text must be written out by
    // then.
    conf.close();
    // A second start in one test gets a server of its own.
    if (started_) tmux({"kill-server"});
    socket_ = temp_dir_ + "/tmux" + std::to_string(++starts_) + ".sock";
    std::vector<std::string> argv{
        "new-session", "-d", "-s", "t", "-x", std::to_string(options.cols), "-y", std::to_string(options.rows),
        "--",          "env"};
    argv.push_back("TERM=" + options.term);
    if (!has_var(options.env, "GEDAN_HOME")) argv.push_back("GEDAN_HOME=" + home_dir_);
    if (!has_var(options.env, "XDG_DATA_HOME")) argv.push_back("XDG_DATA_HOME=" + xdg_dir_);
    if (!has_var(options.env, "GEDAN_SOUND")) argv.push_back("GEDAN_SOUND=off");
    // Dates shown from file times must not move with the machine's zone.
    if (!has_var(options.env, "TZ")) argv.push_back("TZ=UTC0");
    // These follow TERM and the defaults, so a TERM among them overrides options.term.
    for (const auto& [k, v] : options.env) argv.push_back(k + "=" + v);
    argv.push_back(program);
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    CommandResult r = tmux(argv);
    // Set before the check, so that TearDown stops the server even after a failed start.
    started_ = true;
    ASSERT_EQ(r.status, 0) << "tmux new-session failed for " << program;
}

void TmuxTest::keys(const std::vector<std::string>& tmux_key_names) {
    std::vector<std::string> args{"send-keys", "-t", "t"};
    args.insert(args.end(), tmux_key_names.begin(), tmux_key_names.end());
    tmux(args);
}

// With -l tmux looks up no key names: Enter is typed as five letters, whereas keys would press the
// key.
void TmuxTest::text(const std::string& utf8_text) { tmux({"send-keys", "-t", "t", "-l", utf8_text}); }

void TmuxTest::bytes(const std::string& raw) {
    std::vector<std::string> args{"send-keys", "-t", "t", "-H"};
    // Sent as hex, so bytes that form no key name or valid text pass unchanged: ä goes as c3 a4.
    for (unsigned char b : raw) args.push_back(hex_byte(b));
    tmux(args);
}

std::string TmuxTest::screen(bool escapes) {
    std::vector<std::string> args{"capture-pane", "-p", "-t", "t"};
    if (escapes) args.push_back("-e");
    return tmux(args).output;
}

std::string TmuxTest::screen_with_history() {
    return tmux({"capture-pane", "-p", "-t", "t", "-S", "-", "-E", "-"}).output;
}

// Rows count from 1. An empty string means an empty row or one beyond the capture. Two calls take
// two captures and may see different frames.
std::string TmuxTest::row(int n) {
    std::istringstream in(screen());
    std::string line;
    for (int i = 1; std::getline(in, line); ++i)
        if (i == n) return line;
    return "";
}

// The screen is looked at before the clock, so even a timeout of 0 gets one look. Rows are
// separated by newlines, so a text that wraps is not found.
bool TmuxTest::wait_for(const std::string& utf8_text, int timeout_ms) {
    long long end = now_ms() + timeout_ms;
    for (;;) {
        if (screen().find(utf8_text) != std::string::npos) return true;
        if (now_ms() >= end) return false;
        sleep_ms(kPollMs);
    }
}

bool TmuxTest::wait_for_in_history(const std::string& utf8_text, int timeout_ms) {
    long long end = now_ms() + timeout_ms;
    for (;;) {
        if (screen_with_history().find(utf8_text) != std::string::npos) return true;
        if (now_ms() >= end) return false;
        sleep_ms(kPollMs);
    }
}

// One capture without the text is enough, so a caller must first have seen the text; otherwise
// this succeeds before it was ever drawn.
bool TmuxTest::wait_gone(const std::string& utf8_text, int timeout_ms) {
    long long end = now_ms() + timeout_ms;
    for (;;) {
        if (screen().find(utf8_text) == std::string::npos) return true;
        if (now_ms() >= end) return false;
        sleep_ms(kPollMs);
    }
}

int TmuxTest::wait_exit(int timeout_ms) {
    long long end = now_ms() + timeout_ms;
    int program = pid();
    for (;;) {
        // "dead|status|signal": status is empty after a signal, signal after an exit.
        std::string s =
            tmux({"display-message", "-p", "-t", "t", "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}"}).output;
        // For "1|3|" the separators are at 1 and 3, so a status lies between them and 3 is
        // returned. For "1||15" they are adjacent and the signal gives 143. "1||" means dead with
        // the result still unknown.
        size_t a = s.find('|'), b = a == std::string::npos ? a : s.find('|', a + 1);
        bool known = b != std::string::npos && (b > a + 1 || std::atoi(s.c_str() + b + 1) > 0);
        if (s.rfind("1|", 0) == 0 && known) {
            int sig = std::atoi(s.c_str() + b + 1);
            return sig > 0 ? 128 + sig : std::atoi(s.c_str() + a + 1);
        }
        // tmux sometimes never collects its child: the zombie still has the status.
        if (s.rfind("1|", 0) == 0) {
            int status = zombie_status(program);
            if (status >= 0) return status;
        }
        if (now_ms() >= end) return -1;
        sleep_ms(kPollMs);
    }
}

bool TmuxTest::running() {
    std::string s = tmux({"display-message", "-p", "-t", "t", "#{pane_dead}"}).output;
    return s.rfind("0", 0) == 0;
}

// env replaces itself with the program, so the pane's process is the program itself. Failed output
// becomes 0, which process_idle and zombie_status reject.
int TmuxTest::pid() { return std::atoi(tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"}).output.c_str()); }

std::string TmuxTest::read_file(const std::string& name) const {
    std::ifstream in(home_dir_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TmuxTest::write_file(const std::string& name, const std::string& bytes) const {
    const std::string path = home_dir_ + "/" + name;
    {
        // The block closes the stream before the time is set; a later flush would give the file
        // the current time again.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    set_fixture_time(path);
}

void TmuxTest::leave_card_view() {
    ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    // A second Esc while the first is still on its way would end the
    // program on the bar, so Esc goes again only to a program that waits.
    long long end = now_ms() + kWaitMs;
    for (int attempt = 0; attempt < 10 && now_ms() < end; ++attempt) {
        keys({"Escape"});
        for (;;) {
            if (wait_gone("Zettel nach Datum neu sortieren", 250)) return;
            if (now_ms() >= end) break;
            // Idle twice, with a look at the screen between: the frame it
            // drew last is on it.
            if (process_idle(pid()) && screen().find("Zettel nach Datum neu sortieren") != std::string::npos &&
                process_idle(pid()))
                break;
        }
    }
    // A fatal failure leaves only this function; the calling test goes on unless it checks for it.
    FAIL() << "the card view did not end\n" << screen();
}
