// Typing and paging through a full chapter of 18 pages of 42 lines in the
// page editor on the headless screen: time per key, and how many screen cells
// one typed character changes (what a terminal that sends only changed cells
// has to send).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "editor/editor.h"
#include "notebook/files.h"
#include "platform/files/dos.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"

namespace {

const std::string kChapter = "C:\\AT.N1";

// A data directory with a chapter whose 756 lines are all full.
struct BenchHome {
    std::string dir;
    BenchHome() {
        char tmpl[] = "/tmp/gedan-editor-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("GEDAN_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("GEDAN_SOUND", "off", 1);
        dos_init();
        program.home_dir = program_dir_of();
        write_full_chapter();
    }
    ~BenchHome() { std::filesystem::remove_all(dir); }
    void write_full_chapter() const {
        std::ofstream out(dir + "/AT.N1", std::ios::binary);
        for (int i = 1; i <= 18 * 42; ++i) out << std::string(60, 'a' + i % 26) << " " << (10000 + i) << "\r\n";
    }
};

void open_fifty_rows() {
    headless_reset(50);
    toolkit_open();
    set_screen_lines(50);
}

// Per page: 20 letters on each of three lines, Down to the next, then PgDn.
std::vector<Key> typing_script(int& key_count) {
    std::vector<Key> ks;
    for (int page = 1; page <= 18; ++page) {
        for (int line = 0; line < 3; ++line) {
            for (int c = 0; c < 20; ++c) ks.push_back(Key{uint8_t('a' + c), 0});
            ks.push_back(keys::down);
        }
        ks.push_back(keys::pgdn);
    }
    for (int page = 1; page <= 18; ++page) ks.push_back(keys::pgup);
    key_count = int(ks.size());
    ks.push_back(keys::esc);
    return ks;
}

void run_chapter(OutputProfile& profile) {
    std::vector<std::string> chapter(18 * 42 + 1);
    run_page_editor(kChapter, "1. Bench", chapter, 18, 42, 66, 2, 2, 0x19, 0x1F, 0x1B, profile);
}

void BM_TypeAndPageFullChapter(benchmark::State& state) {
    BenchHome home;
    OutputProfile profile;
    profile.notebook_mark = -1;
    int keys_per_run = 0;
    std::vector<Key> script = typing_script(keys_per_run);
    for (auto _ : state) {
        state.PauseTiming();
        home.write_full_chapter();
        open_fifty_rows();
        headless_push_keys(script);
        state.ResumeTiming();
        run_chapter(profile);
        state.PauseTiming();
        toolkit_close();
        state.ResumeTiming();
    }
    state.counters["keys"] = benchmark::Counter(double(keys_per_run) * double(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeAndPageFullChapter)->Unit(benchmark::kMillisecond);

// Cells that differ between the screen before and after one typed
// character, averaged over a line's worth of typing.
int changed_cells(const VirtualScreen& a, const VirtualScreen& b) {
    int n = 0;
    for (int r = 0; r < kMaxScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) n += a.cells[r][c] == b.cells[r][c] ? 0 : 1;
    return n;
}

void BM_CellsChangedPerTypedCharacter(benchmark::State& state) {
    BenchHome home;
    OutputProfile profile;
    profile.notebook_mark = -1;
    const int typed = 40;
    double total = 0;
    for (auto _ : state) {
        open_fifty_rows();
        // Run until the script ends inside the editor: first with nothing
        // typed, then with one more character each time.
        VirtualScreen before{};
        double cells = 0;
        for (int k = 0; k <= typed; ++k) {
            headless_reset(50);
            toolkit_open();
            set_screen_lines(50);
            for (int i = 0; i < k; ++i) headless_push_key(Key{uint8_t('a' + i % 26), 0});
            try {
                run_chapter(profile);
            } catch (const HeadlessScriptExhausted&) {}
            if (k > 0) cells += changed_cells(before, vscreen);
            before = vscreen;
            while (window_depth() > 0) close_window();
            drop_mouse_zones(zone_count());
            toolkit_close();
        }
        total += cells / typed;
    }
    state.counters["cells_per_char"] = total / double(state.iterations());
}
BENCHMARK(BM_CellsChangedPerTypedCharacter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
