// Printing a full chapter (18 pages of 42 full lines) through the engine: to a
// printer file, and to a printer device that is tested after every byte.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/globals.h"
#include "editor/editor.h"
#include "notebook/output.h"
#include "platform/devices/printer.h"
#include "platform/files/dos.h"
#include "platform/terminal/headless.h"
#include "print/engine.h"
#include "ui/toolkit/toolkit.h"

namespace {

// Sets up the program against a fresh temporary directory for as long as the object lives. The
// destructor closes the toolkit first and then deletes the directory with everything printed into
// it.
struct BenchHome {
    std::string dir;
    BenchHome() {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/gedan-print-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("GEDAN_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        dos_init();
        headless_reset();
        toolkit_open();
        program.pause_unit = 0;
    }
    ~BenchHome() {
        toolkit_close();
        std::filesystem::remove_all(dir);
    }
};

// ed points into this object's own document and profile, so a copy would still refer to the
// original's members.
struct FullChapter {
    std::vector<std::string> document;
    OutputProfile profile;
    PageEditor ed;
    FullChapter() {
        // Lines count from 1: 18 * 42 = 756 lines plus the unused element 0 make 757.
        document.assign(18 * 42 + 1, std::string());
        for (size_t i = 1; i < document.size(); ++i)
            document[i] = std::string(60, char('a' + i % 26)) + std::to_string(i);
        // 60 letters and up to three digits give at most 63 characters; blanks fill each line to
        // the editor's width of 66.
        for (std::string& l : document) l.resize(66, ' ');
        profile.notebook_mark = -1;
        profile.page_length = 72;
        profile.top_margin = 2;
        profile.left_margin = 10;
        profile.start_codes = "27,15";
        profile.end_codes = "18";
        profile.footer = "Notizbuch";
        ed.title = "Kapitel";
        ed.document = &document;
        ed.page_count = 18;
        ed.lines_per_page = 42;
        ed.width = 66;
        ed.profile = &profile;
        load_page(ed);
    }
};

// Reports success without passing the byte on.
int write_taken(int, uint8_t) { return 0; }
int status_ready(int, int& status) {
    status = 0x18;
    return 0;
}

// home is declared before ch, so it is set up before load_page runs and torn down last.
void print_chapter_to(benchmark::State& state, const std::string& destination, bool device_double) {
    BenchHome home;
    FullChapter ch;
    std::string target = home.dir + "/out";
    setenv("GEDAN_PRINTER", (destination + target).c_str(), 1);
    printer_set_device_calls(device_double ? PrinterDeviceCalls{write_taken, status_ready} : PrinterDeviceCalls{});
    for (auto _ : state) {
        // Each iteration starts without the previous output; the device run then gets an empty
        // file to open. Both steps are inside the timed loop.
        std::filesystem::remove(target);
        if (device_double) fclose(fopen(target.c_str(), "a"));
        print_state = {};
        print_chapter(ch.ed);
        if (errors.last_error_code != 0) state.SkipWithError("printing failed");
    }
    // An item is one line, 756 per iteration.
    state.SetItemsProcessed(state.iterations() * 18 * 42);
    printer_set_device_calls({});
    unsetenv("GEDAN_PRINTER");
}

void BM_ChapterToFile(benchmark::State& state) { print_chapter_to(state, "file:", false); }
void BM_ChapterToDevice(benchmark::State& state) { print_chapter_to(state, "device:", true); }

}  // namespace

BENCHMARK(BM_ChapterToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChapterToDevice)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
