// Export and import at scale, each as a whole "gedan" process:
//  - "gedan --export csv FILE" of 1,000,000 cards (226 MB of records with
//    random dates and German words) against "cat" of the same records, one
//    per line, into a file on the same file system. The export syncs its new
//    file before the rename; cat does not, so the figure with "sync FILE"
//    after cat is given too.
//  - "gedan --import-karten FILE" of 100,000 paragraphs (two to six lines,
//    some longer than a card line, so cards wrap and chain) into an empty
//    data directory, new card file synced and renamed.
// The programs alternate run by run, so both see the same machine state.
// Files are written under $EXCHANGE_BENCH_DIR (default ./build-bench).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kCards = 1000000;
constexpr int kParagraphs = 100000;
constexpr int kRounds = 5;

const char* const kWords[] = {"Haus", "Garten", "Termin", "anrufen", "Brief", "schreiben", "Idee", "Buch",
                              "lesen", "Einkauf", "Milch", "Brot", "Arzt", "Reise", "planen", "Geld",
                              "Konto", "Auto", "Werkstatt", "Geburtstag", "Karte", "morgen", "Grüße", "Abend"};

struct Files {
    std::string dir, cards_home, lines, csv, cat_out, import_home, paragraphs;
    size_t csv_bytes = 0;
    bool ready = false;
};
Files files;

void make_files() {
    if (files.ready) return;
    const char* d = std::getenv("EXCHANGE_BENCH_DIR");
    files.dir = std::string(d ? d : "build-bench") + "/exchange-bench";
    files.cards_home = files.dir + "/cards";
    files.import_home = files.dir + "/import";
    files.lines = files.dir + "/cards.txt";
    files.csv = files.dir + "/export.csv";
    files.cat_out = files.dir + "/cat.txt";
    files.paragraphs = files.dir + "/absaetze.txt";
    std::filesystem::create_directories(files.cards_home);
    std::filesystem::create_directories(files.import_home);
    std::mt19937 rng(1993);
    {
        std::ofstream tel(files.cards_home + "/GEDANKEN.TEL", std::ios::binary), txt(files.lines, std::ios::binary);
        std::string text;
        for (int i = 1; i <= kCards; ++i) {
            char date[11];
            std::snprintf(date, sizeof date, "%02u.%02u.%04u", unsigned(rng() % 28 + 1), unsigned(rng() % 12 + 1),
                          unsigned(1960 + rng() % 60));
            text.clear();
            while (text.size() < 200) text += std::string(kWords[rng() % 23]) + " ";  // ASCII words
            text.resize(216, ' ');
            tel << std::string(date, 10) << text;
            txt << std::string(date, 10) << text << '\n';
        }
    }
    {
        std::ofstream txt(files.paragraphs, std::ios::binary);
        for (int p = 0; p < kParagraphs; ++p) {
            int lines = int(rng() % 5) + 2;
            for (int l = 0; l < lines; ++l) {
                size_t length = rng() % 8 == 0 ? 70 : 20 + rng() % 30;
                std::string line;
                while (line.size() < length) line += std::string(kWords[rng() % 24]) + " ";
                txt << line << '\n';
            }
            txt << '\n';
        }
    }
    files.ready = true;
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

struct ExportFigures {
    std::vector<double> gedan, cat, cat_sync;
} export_figures;

void BM_ExportCsvAgainstCat(benchmark::State& state) {
    make_files();
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.cards_home};
    const std::vector<std::string> gedan = {GEDAN_BINARY, "--export", "csv", files.csv};
    run_timed(gedan, env);  // both inputs into the page cache
    run_timed({"cat", files.lines}, {}, files.cat_out);
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            double g = run_timed(gedan, env);
            double c = run_timed({"cat", files.lines}, {}, files.cat_out);
            double start = now_seconds();
            double s = run_timed({"sync", files.cat_out});
            if (g < 0 || c < 0 || s < 0) {
                state.SkipWithError("an export or cat failed");
                return;
            }
            export_figures.gedan.push_back(g);
            export_figures.cat.push_back(c);
            export_figures.cat_sync.push_back(c + (now_seconds() - start));
        }
        state.SetIterationTime(median(export_figures.gedan));
    }
    files.csv_bytes = size_t(std::filesystem::file_size(files.csv));
    state.counters["gedan_ms"] = median(export_figures.gedan) * 1000;
    state.counters["cat_ms"] = median(export_figures.cat) * 1000;
    state.counters["ratio"] = median(export_figures.gedan) / median(export_figures.cat);
    state.counters["ratio_to_cat_sync"] = median(export_figures.gedan) / median(export_figures.cat_sync);
    state.counters["csv_MB"] = double(files.csv_bytes) / 1e6;
}
BENCHMARK(BM_ExportCsvAgainstCat)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<double> import_figures;
size_t imported_cards = 0;

void BM_ImportParagraphs(benchmark::State& state) {
    make_files();
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.import_home};
    const std::string card_file = files.import_home + "/GEDANKEN.TEL";
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            std::filesystem::remove(card_file);
            double seconds = run_timed({GEDAN_BINARY, "--import-karten", files.paragraphs}, env);
            if (seconds < 0) {
                state.SkipWithError("the import failed");
                return;
            }
            import_figures.push_back(seconds);
        }
        state.SetIterationTime(median(import_figures));
    }
    imported_cards = size_t(std::filesystem::file_size(card_file)) / 226;
    state.counters["gedan_ms"] = median(import_figures) * 1000;
    state.counters["cards"] = double(imported_cards);
}
BENCHMARK(BM_ImportParagraphs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!export_figures.gedan.empty())
        std::printf("\ngedan --export csv, 1,000,000 cards (%.0f MB of CSV): median %.1f ms, cat of the records "
                    "%.1f ms, ratio %.2f (goal <= 3); cat + sync %.1f ms, ratio %.2f\n",
                    double(files.csv_bytes) / 1e6, median(export_figures.gedan) * 1000,
                    median(export_figures.cat) * 1000, median(export_figures.gedan) / median(export_figures.cat),
                    median(export_figures.cat_sync) * 1000,
                    median(export_figures.gedan) / median(export_figures.cat_sync));
    if (!import_figures.empty())
        std::printf("gedan --import-karten, 100,000 paragraphs (%zu cards): median %.1f ms (goal <= 1000 ms)\n",
                    imported_cards, median(import_figures) * 1000);
    if (!files.dir.empty()) std::filesystem::remove_all(files.dir);
    return 0;
}
