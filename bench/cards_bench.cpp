// The card file at scale: 1,000,000 cards of generated German text
// (bench/german_text.h; 226 MB of code page 437 records) and the same
// records one a line in UTF-8 for the peers.
//  - "gedan --suche" as a whole process, its output read through a pipe,
//    against ripgrep on the line file: a term in one card and a term in most
//    cards against "rg -c -F -i", and the term in most cards against
//    "rg -i -F" printing the lines. Wall time of each process, and gedan's
//    peak resident memory.
//  - The sort as the user meets it: the real program on a pseudo-terminal,
//    from the key "u" in the card menu to the new card file renamed into
//    place (seen by inotify), against GNU sort -s (LC_ALL=C, its own
//    threads) on the line file followed by "sync FILE". Also the time until
//    the screen is quiet again, which includes letting go of the old file.
//    The sort's heap per card is measured apart, on the library call.
// gedan and its peer run in turns, run by run. Files are written under
// $CARDS_BENCH_DIR (default ./build-bench), on disk, so both sorts pay for it.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "german_text.h"

#include "cards/sort.h"
#include "platform/files/dos.h"

namespace {

// Heap use of this process, for the sort's peak.
std::atomic<size_t> heap_now{0}, heap_peak{0};

}  // namespace

__attribute__((noinline)) void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    size_t now = heap_now += malloc_usable_size(p);
    size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {}
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (!p) return;
    heap_now -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kCards = 1000000;
constexpr int kSearchRounds = 7;
constexpr int kSortRounds = 5;

struct Files {
    std::string dir, cards, pristine, lines, sorted_lines;
    german::CardFiles made;
};
Files files;

void make_files() {
    const char* d = std::getenv("CARDS_BENCH_DIR");
    files.dir = std::string(d ? d : "build-bench") + "/cards-bench";
    std::filesystem::create_directories(files.dir);
    files.cards = files.dir + "/GEDANKEN.TEL";
    files.pristine = files.dir + "/pristine.tel";
    files.lines = files.dir + "/cards.txt";
    files.sorted_lines = files.dir + "/sorted.txt";
    files.made = german::write_card_files(kCards, files.pristine, files.lines);
    std::ofstream(files.dir + "/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
}

struct Run {
    double seconds = -1;
    long peak_kb = 0;
    int status = -1;
    size_t output = 0;  // bytes written to standard output
};

// Runs argv with its standard output read through a pipe and dropped, as a
// pager or a program reading it would: wall time, peak memory, exit status.
Run run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    static std::vector<char> sink(1 << 20);
    Run r;
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return r;
    double start = now_seconds();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(p[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        exec_with_env(argv, env);
    }
    close(p[1]);
    for (ssize_t n; (n = read(p[0], sink.data(), sink.size())) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        r.output += size_t(n);
    }
    close(p[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.seconds = now_seconds() - start;
    r.peak_kb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void copy_synced(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    int fd = open(to.c_str(), O_RDONLY);
    fsync(fd);
    close(fd);
}

std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// One pair of programs and its runs.
struct Pair {
    Pair(std::string n, std::string p) : name(std::move(n)), peer(std::move(p)) {}
    std::string name, peer;
    std::vector<double> gedan, other;
    long gedan_peak_kb = 0;
    size_t gedan_output = 0, other_output = 0;
    bool failed = false;
};

void report_pair(const Pair& p, double goal) {
    std::printf("%s\n  gedan: %s, %zu bytes of output\n  %s: %s, %zu bytes of output\n", p.name.c_str(),
                spread_ms(p.gedan).c_str(), p.gedan_output, p.peer.c_str(), spread_ms(p.other).c_str(), p.other_output);
    const std::string what = p.name + " against " + p.peer;
    if (p.failed || p.gedan.empty()) {
        goal_not_measured(what, "a run failed or did not find what it should");
        return;
    }
    double ratio = median(p.gedan) / median(p.other);
    check_goal(ratio <= goal, what + format(": ratio of the medians %.2f (goal <= %.1f)", ratio, goal));
}

void search_benchmarks() {
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.dir};
    copy_synced(files.pristine, files.cards);
    const std::string rare = german::rare_term, common = german::common_term;
    Pair one{"gedan --suche " + rare + " (1 card)", "rg -c -F -i"};
    Pair most_count{"gedan --suche " + common + " (" + std::to_string(files.made.cards_with_common_term) + " cards)",
                    "rg -c -F -i"};
    Pair most_print{most_count.name, "rg -i -F (printing the lines)"};
    if (!have("rg")) {
        for (Pair* p : {&one, &most_count, &most_print})
            goal_not_measured(p->name + " against " + p->peer, "ripgrep is not installed: apt-get install -y ripgrep");
        return;
    }
    // Both files into the page cache first.
    run_process({GEDAN_BINARY, "--suche", rare}, env);
    run_process({"rg", "-c", "-F", "-i", rare, files.lines});
    long peak = 0;
    auto pair_run = [&](Pair& p, const std::vector<std::string>& peer_argv, const std::string& term) {
        Run g = run_process({GEDAN_BINARY, "--suche", term}, env);
        Run r = run_process(peer_argv);
        if (g.status != 0 || r.status != 0) p.failed = true;
        p.gedan.push_back(g.seconds);
        p.other.push_back(r.seconds);
        p.gedan_output = g.output;
        p.other_output = r.output;
        peak = std::max(peak, g.peak_kb);
    };
    for (int i = 0; i < kSearchRounds; ++i) {
        pair_run(one, {"rg", "-c", "-F", "-i", rare, files.lines}, rare);
        pair_run(most_count, {"rg", "-c", "-F", "-i", common, files.lines}, common);
        pair_run(most_print, {"rg", "-i", "-F", common, files.lines}, common);
    }
    std::printf("\n");
    report_pair(one, 1.0);
    report_pair(most_count, 1.0);
    report_pair(most_print, 1.5);
    check_goal(peak > 0 && peak <= 32 * 1024,
               format("gedan --suche peak resident memory %.1f MB (goal <= 32 MB)", double(peak) / 1024));
}

// --- the sort from the card menu ------------------------------------------------------

// Reads the terminal until text has come; false after seconds.
bool read_until(const PtyChild& c, const std::string& text, double seconds) {
    std::string seen;
    double end = now_seconds() + seconds;
    while (now_seconds() < end) {
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, size_t(n));
        if (seen.find(text) != std::string::npos) return true;
        if (seen.size() > 65536) seen.erase(0, seen.size() - text.size());
    }
    return false;
}

void finish(PtyChild& c) {
    [[maybe_unused]] ssize_t n = write(c.fd, "q\x1b", 2);  // Quit in the card menu, Esc on the bar
    double end = now_seconds() + 5;
    int status = 0;
    while (now_seconds() < end && waitpid(c.pid, &status, WNOHANG) != c.pid) {
        char buf[4096];
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, 10) > 0 && read(c.fd, buf, sizeof buf) <= 0) continue;
    }
    if (waitpid(c.pid, &status, WNOHANG) == 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, &status, 0);
    }
    close(c.fd);
}

struct SortRun {
    double to_rename = -1;  // key press to the new file renamed into place
    double to_quiet = -1;   // key press to the last byte drawn before the screen rests
};

// One sort from the card menu of the real program.
SortRun gedan_sort_once() {
    SortRun r;
    copy_synced(files.pristine, files.cards);
    std::filesystem::remove(files.dir + "/GEDANKEN.INI");
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch, files.dir.c_str(), IN_MOVED_TO);
    PtyChild c = spawn_on_pty({GEDAN_BINARY},
                              {"GEDAN_HOME=" + files.dir, "GEDAN_SOUND=off", "TERM=xterm-256color", "ESCDELAY=1"});
    if (!read_until(c, "neu sortieren", 10)) {
        finish(c);
        close(watch);
        return r;
    }
    while (read_until(c, "\x01never\x01", 0.1)) {}  // the screen at rest
    double pressed = now_seconds();
    [[maybe_unused]] ssize_t n = write(c.fd, "u", 1);
    double last_output = pressed;
    for (double end = pressed + 60; now_seconds() < end;) {
        struct pollfd p[2] = {{c.fd, POLLIN, 0}, {watch, POLLIN, 0}};
        int ready = poll(p, 2, 200);
        if (ready == 0 && r.to_rename >= 0) break;  // renamed, and the screen quiet for 200 ms
        if (p[0].revents & POLLIN) {
            char buf[65536];
            if (read(c.fd, buf, sizeof buf) > 0) last_output = now_seconds();
        }
        if (p[1].revents & POLLIN) {
            alignas(inotify_event) char buf[4096];
            ssize_t len = read(watch, buf, sizeof buf);
            for (ssize_t at = 0; at < len;) {
                auto* e = reinterpret_cast<inotify_event*>(buf + at);
                if (e->len && std::strcmp(e->name, "GEDANKEN.TEL") == 0 && r.to_rename < 0)
                    r.to_rename = now_seconds() - pressed;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }
    if (r.to_rename >= 0) r.to_quiet = last_output - pressed;
    finish(c);
    close(watch);
    return r;
}

double gnu_sort_once() {
    std::filesystem::remove(files.sorted_lines);
    double start = now_seconds();
    Run s = run_process({"sort", "-s", "-t.", "-k3.1,3.4", "-k2,2", "-k1,1", "-o", files.sorted_lines, files.lines},
                        {"LC_ALL=C"});
    Run y = run_process({"sync", files.sorted_lines});
    double seconds = now_seconds() - start;
    return (s.status == 0 && y.status == 0) ? seconds : -1;
}

// The library call alone, for the heap it takes.
double sort_heap_per_card() {
    copy_synced(files.pristine, files.cards);
    setenv("GEDAN_HOME", files.dir.c_str(), 1);
    dos_init();
    RecordFile f;
    if (record_open("C:\\GEDANKEN.TEL", f)) return -1;
    size_t before = heap_now;
    heap_peak = before;
    int err = sort_card_file(f, "C:\\GEDANKEN.TEL", kCards, nullptr);
    record_close(f);
    return err ? -1 : double(heap_peak - before) / kCards;
}

void sort_benchmarks() {
    std::vector<double> rename, quiet, gnu;
    bool failed = false;
    for (int i = 0; i < kSortRounds; ++i) {
        SortRun g = gedan_sort_once();
        double s = gnu_sort_once();
        if (g.to_rename < 0 || s < 0) failed = true;
        rename.push_back(g.to_rename);
        quiet.push_back(g.to_quiet);
        gnu.push_back(s);
    }
    std::printf(
        "\nsort by date of 1,000,000 cards\n  gedan, key \"u\" to the renamed file: %s\n"
        "  gedan, key \"u\" to the screen at rest: %s\n  GNU sort -s + sync: %s\n",
        spread_ms(rename).c_str(), spread_ms(quiet).c_str(), spread_ms(gnu).c_str());
    const std::string what = "sort from the card menu against GNU sort -s + sync";
    if (failed) goal_not_measured(what, "a sort failed or its file was never renamed");
    else
        check_goal(median(rename) / median(gnu) <= 0.33,
                   what + format(": ratio of the medians %.2f (goal <= 0.33)", median(rename) / median(gnu)));
    double heap = sort_heap_per_card();
    check_goal(heap >= 0 && heap <= 16 + double(8 << 20) / kCards,
               format("sort heap %.1f bytes a card (goal <= 16 a card + a fixed buffer of at most 8 MB)", heap));
}

}  // namespace

int main() {
    make_files();
    std::printf("1,000,000 cards of German text: the term \"%s\" in 1 card, \"%s\" in %d cards\n", german::rare_term,
                german::common_term, files.made.cards_with_common_term);
    search_benchmarks();
    sort_benchmarks();
    if (!std::getenv("CARDS_BENCH_KEEP")) std::filesystem::remove_all(files.dir);
    return goals_verdict();
}
