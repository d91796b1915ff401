// The card file at scale: a generated file of 1,000,000 cards (226 MB)
// with random dates over several decades and the search term only in the
// last card.
//  - "gedan --suche" as a whole process against ripgrep (rg -c -F -i) on the
//    same records one per line: wall time and gedan's peak resident memory.
//  - The sort by date in the library (index in memory, new file, fsync,
//    rename) against GNU sort -s on the line file (LC_ALL=C, its own
//    threads), whose output is then synced with "sync FILE": wall time and
//    the sort's peak heap per card.
// The programs alternate run by run, so both see the same machine state.
// Files are written under $CARDS_BENCH_DIR (default ./build-bench), on disk,
// so that both sorts pay for it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <fcntl.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

#include "cards/sort.h"
#include "cards/store.h"
#include "platform/dos.h"

namespace {

// Heap use of this process, for the sort's peak.
std::atomic<size_t> heap_now{0}, heap_peak{0};

}  // namespace

__attribute__((noinline)) void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    size_t now = heap_now += malloc_usable_size(p);
    size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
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
constexpr int kRounds = 5;
const char* const kTerm = "zauberwort";

struct Files {
    std::string dir, cards, pristine, lines, sorted_lines;
    bool ready = false;
};
Files files;

void make_files() {
    if (files.ready) return;
    const char* d = std::getenv("CARDS_BENCH_DIR");
    files.dir = std::string(d ? d : "build-bench") + "/cards-bench";
    std::filesystem::create_directories(files.dir);
    files.cards = files.dir + "/GEDANKEN.TEL";
    files.pristine = files.dir + "/pristine.tel";
    files.lines = files.dir + "/cards.txt";
    files.sorted_lines = files.dir + "/sorted.txt";
    const char* words[] = {"Haus", "Garten", "Termin", "anrufen", "Brief", "schreiben", "Idee", "Buch",
                           "lesen", "Einkauf", "Milch", "Brot", "Arzt", "Reise", "planen", "Geld",
                           "Konto", "Auto", "Werkstatt", "Geburtstag", "Karte", "morgen", "heute", "Abend"};
    std::mt19937 rng(1993);
    std::ofstream tel(files.pristine, std::ios::binary), txt(files.lines, std::ios::binary);
    std::string rec, text;
    for (int i = 1; i <= kCards; ++i) {
        char date[11];
        std::snprintf(date, sizeof date, "%02u.%02u.%04u", unsigned(rng() % 28 + 1), unsigned(rng() % 12 + 1),
                      unsigned(1960 + rng() % 60));
        text.clear();
        while (text.size() < 200) text += std::string(words[rng() % 24]) + " ";
        if (i == kCards) text.replace(40, 11, "Zauberwort ");
        text.resize(216, ' ');
        rec = std::string(date, 10) + text;
        tel << rec;
        txt << rec << '\n';
    }
    tel.close();
    txt.close();
    files.ready = true;
}

struct Run {
    double seconds = -1;
    long peak_kb = 0;
    int status = -1;
};

// Runs argv with its output to /dev/null; wall time and peak memory.
Run run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    Run r;
    double start = now_seconds();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        exec_with_env(argv, env);
    }
    int status = 0;
    struct rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = now_seconds() - start;
    r.peak_kb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

void copy_synced(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    int fd = open(to.c_str(), O_RDONLY);
    fsync(fd);
    close(fd);
}

struct SearchFigures {
    std::vector<double> gedan, rg;
    long gedan_peak_kb = 0;
} search_figures;

void BM_SearchGedanAgainstRipgrep(benchmark::State& state) {
    make_files();
    copy_synced(files.pristine, files.cards);
    if (!have("rg")) {
        state.SkipWithError("ripgrep is not installed (apt-get install -y ripgrep)");
        return;
    }
    const std::vector<std::string> env = {"GEDAN_HOME=" + files.dir};
    run_process({GEDAN_BINARY, "--suche", kTerm}, env);  // both files into the page cache
    run_process({"rg", "-c", "-F", "-i", kTerm, files.lines});
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            Run g = run_process({GEDAN_BINARY, "--suche", kTerm}, env);
            Run r = run_process({"rg", "-c", "-F", "-i", kTerm, files.lines});
            if (g.status != 0 || r.status != 0) {
                state.SkipWithError("a search did not find the last card");
                return;
            }
            search_figures.gedan.push_back(g.seconds);
            search_figures.rg.push_back(r.seconds);
            search_figures.gedan_peak_kb = std::max(search_figures.gedan_peak_kb, g.peak_kb);
        }
        state.SetIterationTime(median(search_figures.gedan));
    }
    state.counters["gedan_ms"] = median(search_figures.gedan) * 1000;
    state.counters["rg_ms"] = median(search_figures.rg) * 1000;
    state.counters["ratio"] = median(search_figures.gedan) / median(search_figures.rg);
    state.counters["peak_MB"] = double(search_figures.gedan_peak_kb) / 1024;
}
BENCHMARK(BM_SearchGedanAgainstRipgrep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

struct SortFigures {
    std::vector<double> gedan, gnu;
    size_t peak_heap = 0;
} sort_figures;

double gedan_sort_once() {
    copy_synced(files.pristine, files.cards);
    std::string home = files.dir;
    setenv("GEDAN_HOME", home.c_str(), 1);
    dos_init();
    RecordFile f;
    record_open("C:\\GEDANKEN.TEL", f);
    size_t before = heap_now;
    heap_peak = before;
    double start = now_seconds();
    int err = sort_card_file(f, "C:\\GEDANKEN.TEL", kCards, nullptr);
    double seconds = now_seconds() - start;
    record_close(f);
    sort_figures.peak_heap = std::max(sort_figures.peak_heap, heap_peak - before);
    return err ? -1 : seconds;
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

void BM_SortGedanAgainstGnuSort(benchmark::State& state) {
    make_files();
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            double g = gedan_sort_once();
            double s = gnu_sort_once();
            if (g < 0 || s < 0) {
                state.SkipWithError("a sort failed");
                return;
            }
            sort_figures.gedan.push_back(g);
            sort_figures.gnu.push_back(s);
        }
        state.SetIterationTime(median(sort_figures.gedan));
    }
    state.counters["gedan_ms"] = median(sort_figures.gedan) * 1000;
    state.counters["gnu_ms"] = median(sort_figures.gnu) * 1000;
    state.counters["ratio"] = median(sort_figures.gedan) / median(sort_figures.gnu);
    state.counters["heap_B_per_card"] = double(sort_figures.peak_heap) / kCards;
}
BENCHMARK(BM_SortGedanAgainstGnuSort)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!search_figures.gedan.empty())
        std::printf("\ngedan --suche, 1,000,000 cards: median %.1f ms, rg -c -F -i %.1f ms, ratio %.2f (goal <= 1.0); "
                    "peak %.1f MB (goal <= 32 MB)\n",
                    median(search_figures.gedan) * 1000, median(search_figures.rg) * 1000,
                    median(search_figures.gedan) / median(search_figures.rg),
                    double(search_figures.gedan_peak_kb) / 1024);
    if (!sort_figures.gedan.empty())
        std::printf("sort by date, 1,000,000 cards: median %.1f ms, GNU sort -s + sync %.1f ms, ratio %.2f "
                    "(goal <= 0.33); peak heap %.1f bytes a card (goal <= 16 + a fixed buffer)\n",
                    median(sort_figures.gedan) * 1000, median(sort_figures.gnu) * 1000,
                    median(sort_figures.gedan) / median(sort_figures.gnu), double(sort_figures.peak_heap) / kCards);
    if (!files.dir.empty()) std::filesystem::remove_all(files.dir);
    return 0;
}
