// The user's editor run on a file of ours: fork and execvp, never a shell,
// the terminal lent to it while it runs, and the private file it edits.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/dos.h"
#include "platform/files/rescue.h"
#include "platform/process/process.h"
#include "platform/terminal/screen.h"

namespace {

// Signals whose disposition the editor must find at their defaults: ours
// are caught or ignored for the screen program's sake.
constexpr int kChildDefaults[] = {SIGINT, SIGQUIT,  SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGTERM,
                                  SIGHUP, SIGWINCH, SIGCONT, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM};

std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// In the child: the editor, or the errno of the failed exec on the pipe.
[[noreturn]] void start_child(std::vector<char*>& argv, int report_fd) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : kChildDefaults) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(argv[0], argv.data());
    int e = errno;
    [[maybe_unused]] ssize_t n = write(report_fd, &e, sizeof e);
    _exit(127);
}

// What the pipe tells: 0 when the exec went through (the pipe closed
// empty), else the errno of the failed exec.
int exec_result(int fd) {
    int e = 0;
    for (;;) {
        ssize_t n = read(fd, &e, sizeof e);
        if (n < 0 && errno == EINTR) continue;
        return n == ssize_t(sizeof e) ? e : 0;
    }
}

// Waits for the child's end; when it stops (Ctrl+Z in the editor), this
// process stops too, so the shell gets the terminal, and both go on together.
int wait_for(pid_t pid) {
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WUNTRACED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (!WIFSTOPPED(status)) return status;
        raise(SIGSTOP);
        kill(pid, SIGCONT);
    }
}

// While the editor runs, Ctrl+C and Ctrl+\ in it are its own: this process
// ignores them, as system() does.
struct IgnoredWhileWaiting {
    struct sigaction old_int {
    }, old_quit{};
    IgnoredWhileWaiting() {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGINT, &ign, &old_int);
        sigaction(SIGQUIT, &ign, &old_quit);
    }
    ~IgnoredWhileWaiting() {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
    }
};

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string private_dir() {
    std::string runtime = env_text("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.empty() && runtime[0] == '/' && stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        access(runtime.c_str(), W_OK | X_OK) == 0)
        return runtime;
    std::string state = rescue_dir();
    for (size_t slash = state.find('/', 1);; slash = state.find('/', slash + 1)) {
        mkdir(state.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
    return state;
}

int write_all(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += size_t(n);
    }
    return 0;
}

}  // namespace

std::vector<std::string> user_editor_words() {
    std::string named = env_text("VISUAL");
    if (named.find_first_not_of(" \t") == std::string::npos) named = env_text("EDITOR");
    if (named.find_first_not_of(" \t") == std::string::npos) named = "vi";
    std::vector<std::string> words;
    for (size_t at = 0;;) {
        size_t begin = named.find_first_not_of(" \t", at);
        if (begin == std::string::npos) break;
        size_t end = named.find_first_of(" \t", begin);
        words.push_back(named.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        at = end;
    }
    return words;
}

EditorRun run_user_editor(const std::vector<std::string>& words, const std::string& host_file) {
    EditorRun run;
    if (words.empty()) return run;
    std::vector<std::string> args = words;
    args.push_back(host_file);
    std::vector<char*> argv = argv_of(args);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return run;
    // Marked here, not in the child: after fork only async-signal-safe calls
    // are sure to work while the sound thread runs, and the walk of the
    // descriptor table may allocate. This program never leaves one open
    // across an exec of its own.
    close_on_exec_all();
    term_lend();
    pid_t pid = -1;
    int status = -1, exec_error = 0;
    {
        IgnoredWhileWaiting ignored;
        pid = fork();
        if (pid == 0) start_child(argv, report[1]);
        close(report[1]);
        if (pid > 0) {
            exec_error = exec_result(report[0]);
            status = wait_for(pid);
        }
        close(report[0]);
    }
    term_take_back();
    if (pid < 0 || exec_error != 0 || status == -1) return run;
    run.started = true;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

int private_file_write(const std::string& name, const std::string& bytes, std::string& host_path) {
    host_path.clear();
    std::string path = private_dir() + "/gedan-" + name + "-XXXXXX.txt";
    int fd = mkstemps(path.data(), 4);  // mode 0600
    if (fd < 0) return dos_error_from_errno(errno);
    int e = write_all(fd, bytes);
    if (close(fd) != 0 && e == 0) e = errno;
    if (e != 0) {
        unlink(path.c_str());
        return dos_error_from_errno(e);
    }
    host_path = path;
    return 0;
}

int private_file_read(const std::string& host_path, std::string& bytes) {
    bytes.clear();
    int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            return dos_error_from_errno(e);
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
    }
    close(fd);
    return 0;
}

void private_file_remove(const std::string& host_path) {
    if (!host_path.empty()) unlink(host_path.c_str());
}
