// Export and import at scale, each as a whole "gedan" process, on generated
// German text (bench/german_text.h):
//  - "gedan --export csv|json|md FILE" of 1,000,000 cards (226 MB of code
//    page 437 records), once of cards filled as users mostly fill them and
//    once of full cards, against "cat" of the same records, one a line in
//    UTF-8, into a file on the same file system. The export syncs its new
//    file before the rename; cat does not, so the figure with "sync FILE"
//    after cat is given too. The goals are against cat alone and depend on
//    the CPUs this process may use (bench/run.sh runs it at all cores, on
//    two and on one).
//  - "gedan --import-karten FILE" of 100,000 paragraphs (two to six lines,
//    some longer than a card line, so cards wrap and chain) into an empty
//    data directory, new card file synced and renamed.
// The programs alternate run by run, so both see the same machine state.
// Files are written under $EXCHANGE_BENCH_DIR (default ./build-bench).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "german_text.h"

namespace {

constexpr int kCards = 1000000;
constexpr int kParagraphs = 100000;
constexpr int kRounds = 7;

struct Files {
    std::string dir, cards_home, lines, out, cat_out, import_home, paragraphs;
};
Files files;

void make_dirs() {
    const char* d = std::getenv("EXCHANGE_BENCH_DIR");
    files.dir = std::string(d ? d : "build-bench") + "/exchange-bench";
    files.cards_home = files.dir + "/cards";
    files.import_home = files.dir + "/import";
    files.lines = files.dir + "/cards.txt";
    files.out = files.dir + "/export";
    files.cat_out = files.dir + "/cat.txt";
    files.paragraphs = files.dir + "/absaetze.txt";
    std::filesystem::create_directories(files.cards_home);
    std::filesystem::create_directories(files.import_home);
}

// Runs argv with its output into out_path (or /dev/null); wall time, -1 on failure.
double run_timed(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                 const std::string& out_path = "/dev/null") {
    double start = now_seconds();
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        exec_with_env(argv, env);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = now_seconds() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::string format(const char* fmt, double a, double b = 0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The goal of a format against cat: its document is larger than the
// records (JSON by 42 %, Markdown by 10 % on full cards), and one core
// formats and writes alone.
double export_goal(const std::string& format_name) {
    const bool csv = format_name == "csv";
    if (bench_cpus() == 1) return csv ? 3.0 : 4.0;
    return csv ? 2.0 : 2.5;
}

void export_benchmark(german::Fill fill) {
    german::write_card_files(kCards, files.cards_home + "/GEDANKEN.TEL", files.lines, 1993, fill);
    const std::string set = "1,000,000 " + std::string(german::fill_name(fill)) + ", " + bench_setting() + ": ";
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.cards_home};
    for (const std::string format_name : {"csv", "json", "md"}) {
        const std::vector<std::string> gedan = {GEDAN_BINARY, "--export", format_name, files.out};
        run_timed(gedan, env);  // both inputs into the page cache
        run_timed({"cat", files.lines}, {}, files.cat_out);
        std::vector<double> g_runs, cat_runs, cat_sync_runs;
        bool failed = false;
        for (int i = 0; i < kRounds; ++i) {
            double g = run_timed(gedan, env);
            double c = run_timed({"cat", files.lines}, {}, files.cat_out);
            double start = now_seconds();
            double s = run_timed({"sync", files.cat_out});
            if (g < 0 || c < 0 || s < 0) failed = true;
            g_runs.push_back(g);
            cat_runs.push_back(c);
            cat_sync_runs.push_back(c + (now_seconds() - start));
        }
        const double mb = std::filesystem::exists(files.out) ? double(std::filesystem::file_size(files.out)) / 1e6 : 0;
        const double cat_mb = double(std::filesystem::file_size(files.lines)) / 1e6;
        std::printf(
            "%sgedan --export %s (%.0f MB; the records %.0f MB)\n  gedan: %s\n  cat of the records: %s\n"
            "  cat + sync: %s\n",
            set.c_str(), format_name.c_str(), mb, cat_mb, spread_ms(g_runs).c_str(), spread_ms(cat_runs).c_str(),
            spread_ms(cat_sync_runs).c_str());
        const std::string what = set + format_name + " export against cat";
        if (failed) {
            goal_not_measured(what, "an export or cat failed");
            continue;
        }
        const double goal = export_goal(format_name);
        std::printf("  ratio to cat + sync %.2f\n", median(g_runs) / median(cat_sync_runs));
        check_goal(
            median(g_runs) / median(cat_runs) <= goal,
            what + format(": ratio of the medians %.2f (goal <= %.1f)", median(g_runs) / median(cat_runs), goal));
    }
}

void import_benchmark() {
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.import_home};
    const std::string card_file = files.import_home + "/GEDANKEN.TEL";
    std::vector<double> runs;
    bool failed = false;
    for (int i = 0; i < kRounds; ++i) {
        std::filesystem::remove(card_file);
        double seconds = run_timed({GEDAN_BINARY, "--import-karten", files.paragraphs}, env);
        if (seconds < 0) failed = true;
        runs.push_back(seconds);
    }
    size_t cards = std::filesystem::exists(card_file) ? size_t(std::filesystem::file_size(card_file)) / 226 : 0;
    const std::string what = bench_setting() + ": import of 100,000 paragraphs";
    std::printf("%s (%zu cards): %s\n", what.c_str(), cards, spread_ms(runs).c_str());
    if (failed) goal_not_measured(what, "an import failed");
    else check_goal(median(runs) <= 0.3, what + format(": median %.0f ms (goal <= 300 ms)", median(runs) * 1000));
}

}  // namespace

int main() {
    make_dirs();
    export_benchmark(german::Fill::mixed);
    export_benchmark(german::Fill::full);
    german::write_paragraphs(kParagraphs, files.paragraphs);
    import_benchmark();
    if (!std::getenv("EXCHANGE_BENCH_KEEP")) std::filesystem::remove_all(files.dir);
    return goals_verdict();
}
