// Time per key through the headless backend and the toolkit's key reading:
// the cost every scripted test pays per key.
#include <benchmark/benchmark.h>

#include "platform/terminal/headless.h"
#include "ui/toolkit/toolkit.h"

namespace {

void BM_PollEvent(benchmark::State& state) {
    headless_reset();
    for (auto _ : state) {
        headless_push_key(keys::down);
        InputEvent ev;
        term_poll_event(ev, -1);
        benchmark::DoNotOptimize(ev);
    }
}
BENCHMARK(BM_PollEvent);

void BM_ReadKey(benchmark::State& state) {
    headless_reset();
    for (auto _ : state) {
        headless_push_key(keys::down);
        benchmark::DoNotOptimize(read_key());
    }
}
BENCHMARK(BM_ReadKey);

}  // namespace

BENCHMARK_MAIN();
