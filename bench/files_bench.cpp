// The host file layer where the program leans on it: reading a whole chapter
// file (270-810 lines), writing one through the synced temporary file, a
// case-insensitive name lookup in a crowded directory, and the code page
// conversion of a full 80x50 screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"

namespace {

std::string bench_home() {
    static std::string home = [] {
        char tmpl[] = "/tmp/gedan-bench-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        setenv("GEDAN_HOME", dir.c_str(), 1);
        dos_init();
        for (int i = 0; i < 1000; ++i) std::ofstream(dir + "/file" + std::to_string(i) + ".txt") << "x";
        std::ofstream chapter(dir + "/AT.N1", std::ios::binary);
        for (int i = 0; i < 810; ++i) chapter << std::string(66, char('a' + i % 26)) << "\r\n";
        return dir;
    }();
    return home;
}

void BM_ReadChapter(benchmark::State& state) {
    bench_home();
    std::vector<std::string> lines(811);
    int16_t has_text = 0, error = 0;
    for (auto _ : state) {
        read_lines(lines, "C:\\AT.N1", has_text, error);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_ReadChapter);

void BM_WriteChapter(benchmark::State& state) {
    bench_home();
    std::vector<std::string> lines(811, std::string(66, 'x'));
    int16_t has_text = 0, error = 0;
    for (auto _ : state) write_lines(lines, "C:\\AT.N2", has_text, error);
}
BENCHMARK(BM_WriteChapter)->Unit(benchmark::kMillisecond);

// The last of 1000 names, spelled in another case: a full directory scan.
void BM_ResolveOtherCase(benchmark::State& state) {
    bench_home();
    std::string host;
    for (auto _ : state) {
        dos_resolve("C:\\FILE999.TXT", host);
        benchmark::DoNotOptimize(host.data());
    }
}
BENCHMARK(BM_ResolveOtherCase);

void BM_ScreenToUtf8(benchmark::State& state) {
    std::string screen;
    for (int i = 0; i < 80 * 50; ++i) screen += char(i & 0xFF);
    for (auto _ : state) {
        std::string utf8 = cp437::to_utf8(screen);
        benchmark::DoNotOptimize(utf8.data());
    }
}
BENCHMARK(BM_ScreenToUtf8);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(bench_home());
    return 0;
}
