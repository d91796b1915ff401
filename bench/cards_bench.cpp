// The card file at scale: two sets of 1,000,000 cards of generated German
// text (bench/german_text.h; 226 MB of code page 437 records each), one
// filled as users mostly fill cards, one with all four lines full, and the
// same records one a line in UTF-8 for the peers.
//  - "gedan --suche" as a whole process, its output read through a pipe,
//    against ripgrep on the line file: a term in one card and a term in most
//    cards against "rg -c -F -i", the term in most cards against "rg -i -F"
//    printing the lines and against "cat" of gedan's own output into the
//    same pipe. Wall time of each process, and gedan's peak resident memory.
//  - The sort as the user meets it: the real program on a pseudo-terminal,
//    from the key "u" in the card menu to the new card file renamed into
//    place (seen by inotify), against GNU sort -s (LC_ALL=C, its own
//    threads) on the line file followed by "sync FILE". Also the time until
//    the screen is quiet again, which includes letting go of the old file.
//    The sort's heap per card is measured apart, on the library call.
//  - With CARDS_BENCH_10M=1, the sort of 10,000,000 cards too (about 10 GB
//    of disk), also against the 1,000,000-card sort of the same run.
// gedan and its peer run in turns, run by run. The goals that depend on the
// cores are chosen by the CPUs this process may use (bench/run.sh runs it
// at all cores, on two and on one). Files are written under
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
constexpr int kBigCards = 10000000;
constexpr int kBigSortRounds = 3;

// One card set: the card file, a pristine copy to sort from, the records one
// a line for the peers.
struct Files {
    std::string dir, cards, pristine, lines, sorted_lines, gedan_output;
    german::CardFiles made;
    german::Fill fill = german::Fill::mixed;
};
Files files;

std::string base_dir() {
    const char* d = std::getenv("CARDS_BENCH_DIR");
    return std::string(d ? d : "build-bench") + "/cards-bench";
}

void make_files(german::Fill fill, int cards, const std::string& name) {
    files = Files{};
    files.fill = fill;
    files.dir = base_dir() + "/" + name;
    std::filesystem::create_directories(files.dir);
    files.cards = files.dir + "/GEDANKEN.TEL";
    files.pristine = files.dir + "/pristine.tel";
    files.lines = files.dir + "/cards.txt";
    files.sorted_lines = files.dir + "/sorted.txt";
    files.gedan_output = files.dir + "/suche.txt";
    files.made = german::write_card_files(cards, files.pristine, files.lines, 1993, fill);
    std::ofstream(files.dir + "/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
}

// "1,000,000 mixed cards, 2 cores: ".
std::string set_name(int cards) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%03d,%03d ", cards / 1000000, cards / 1000 % 1000, cards % 1000);
    return buf + std::string(german::fill_name(files.fill)) + ", " + bench_setting() + ": ";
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
    if (goal < 0) std::printf("  ratio of the medians %.2f (no goal here)\n", ratio);
    else check_goal(ratio <= goal, what + format(": ratio of the medians %.2f (goal <= %.1f)", ratio, goal));
}

void search_benchmarks() {
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.dir};
    copy_synced(files.pristine, files.cards);
    const std::string rare = german::rare_term, common = german::common_term;
    const std::string set = set_name(kCards);
    const std::string common_name =
        set + "gedan --suche " + common + " (" + std::to_string(files.made.cards_with_common_term) + " cards)";
    Pair one{set + "gedan --suche " + rare + " (1 card)", "rg -c -F -i"};
    Pair most_count{common_name, "rg -c -F -i"};
    Pair most_print{common_name, "rg -i -F (printing the lines)"};
    Pair most_cat{common_name, "cat of gedan's own output"};
    if (!have("rg")) {
        for (Pair* p : {&one, &most_count, &most_print})
            goal_not_measured(p->name + " against " + p->peer, "ripgrep is not installed: apt-get install -y ripgrep");
        return;
    }
    // Both files into the page cache first, and gedan's output kept for cat.
    run_process({GEDAN_BINARY, "--suche", rare}, env);
    run_process({"rg", "-c", "-F", "-i", rare, files.lines});
    run_process({"sh", "-c", std::string(GEDAN_BINARY) + " --suche " + common + " > " + files.gedan_output}, env);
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
        pair_run(most_cat, {"cat", files.gedan_output}, common);
    }
    std::printf("\n");
    const int cpus = bench_cpus();
    report_pair(one, 1.0);
    // Counting alone, rg is faster than any printing of 760,000 chains on
    // one or two cores: the goal is for a machine with cores to spare.
    report_pair(most_count, cpus > 2 ? 1.0 : -1);
    report_pair(most_print, 1.0);
    // On one core the pipe and its reader share the CPU with the formatting.
    report_pair(most_cat, cpus == 1 ? 1.1 : -1);
    check_goal(peak > 0 && peak <= 32 * 1024,
               set + format("gedan --suche peak resident memory %.1f MB (goal <= 32 MB)", double(peak) / 1024));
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
double sort_heap_per_card(int cards) {
    copy_synced(files.pristine, files.cards);
    setenv("GEDAN_HOME", files.dir.c_str(), 1);
    dos_init();
    RecordFile f;
    if (record_open("C:\\GEDANKEN.TEL", f)) return -1;
    size_t before = heap_now;
    heap_peak = before;
    int err = sort_card_file(f, "C:\\GEDANKEN.TEL", cards, nullptr);
    record_close(f);
    return err ? -1 : double(heap_peak - before) / cards;
}

// The sort from the card menu against GNU sort, in turns; gedan's median
// time to the renamed file, -1 when a run failed.
double sort_benchmarks(int cards, int rounds) {
    std::vector<double> rename, quiet, gnu;
    bool failed = false;
    for (int i = 0; i < rounds; ++i) {
        SortRun g = gedan_sort_once();
        double s = gnu_sort_once();
        if (g.to_rename < 0 || s < 0) failed = true;
        rename.push_back(g.to_rename);
        quiet.push_back(g.to_quiet);
        gnu.push_back(s);
    }
    const std::string set = set_name(cards);
    std::printf(
        "\n%ssort by date\n  gedan, key \"u\" to the renamed file: %s\n"
        "  gedan, key \"u\" to the screen at rest: %s\n  GNU sort -s + sync: %s\n",
        set.c_str(), spread_ms(rename).c_str(), spread_ms(quiet).c_str(), spread_ms(gnu).c_str());
    const std::string what = set + "sort from the card menu against GNU sort -s + sync";
    if (failed) goal_not_measured(what, "a sort failed or its file was never renamed");
    else
        check_goal(median(rename) / median(gnu) <= 0.33,
                   what + format(": ratio of the medians %.2f (goal <= 0.33)", median(rename) / median(gnu)));
    double heap = sort_heap_per_card(cards);
    check_goal(heap >= 0 && heap <= 16 + double(8 << 20) / cards,
               set + format("sort heap %.1f bytes a card (goal <= 16 a card + a fixed buffer of at most 8 MB)", heap));
    return failed ? -1 : median(rename);
}

// Free bytes where the files go.
double free_bytes(const std::string& dir) {
    std::error_code e;
    std::filesystem::space_info s = std::filesystem::space(dir, e);
    return e ? -1 : double(s.available);
}

}  // namespace

int main() {
    // CARDS_BENCH_10M=1 (bench/run.sh --10m) adds the sort of 10,000,000
    // cards, which needs about 10 GB of disk.
    const bool big = std::getenv("CARDS_BENCH_10M") && std::string(std::getenv("CARDS_BENCH_10M")) == "1";
    double mixed_sort = -1;
    for (german::Fill fill : {german::Fill::mixed, german::Fill::full}) {
        make_files(fill, kCards, fill == german::Fill::full ? "full" : "mixed");
        std::printf("\n%sthe term \"%s\" in 1 card, \"%s\" in %d cards\n", set_name(kCards).c_str(), german::rare_term,
                    german::common_term, files.made.cards_with_common_term);
        search_benchmarks();
        const double sorted = sort_benchmarks(kCards, kSortRounds);
        if (fill == german::Fill::mixed) mixed_sort = sorted;
        if (!std::getenv("CARDS_BENCH_KEEP")) std::filesystem::remove_all(files.dir);
    }
    if (big) {
        const double space = free_bytes(base_dir());
        std::printf("\n%.1f GB free for the sort of 10,000,000 cards\n", space / 1e9);
        if (space >= 0 && space < 10e9) {
            goal_not_measured("sort of 10,000,000 cards", "less than 10 GB of disk free");
        } else {
            make_files(german::Fill::mixed, kBigCards, "mixed-10m");
            const double sorted = sort_benchmarks(kBigCards, kBigSortRounds);
            const std::string what = set_name(kBigCards) + "sort against the sort of 1,000,000 cards in this run";
            if (sorted < 0 || mixed_sort < 0) goal_not_measured(what, "a sort failed");
            else check_goal(sorted / mixed_sort <= 11, what + format(": %.1f times (goal <= 11)", sorted / mixed_sort));
            std::filesystem::remove_all(files.dir);
        }
    }
    return goals_verdict();
}
