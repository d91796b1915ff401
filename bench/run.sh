#!/bin/sh
# Builds the benchmarks (optimised) and prints their figures: terminal bytes
# per key, per bar move and per repaint, write() calls per frame, idle
# wake-ups, time per key, start-up time and memory with the ratio to vim
# (the two programs run in turns, ABAB), editor and
# print throughput, file and sound timings, and the card file's search and
# sort on a million cards with their ratios to ripgrep and GNU sort, and the
# export of a million cards against cat and the import of 100,000 paragraphs.
#   bench/run.sh            all benchmarks
#   bench/run.sh startup    only those whose name contains "startup"
set -eu
cd "$(dirname "$0")/.."
BUILD=${GEDAN_BENCH_DIR:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEDAN_BENCH=ON >/dev/null
benches=$(for f in bench/*_bench.cpp; do basename "$f" .cpp; done)
cmake --build "$BUILD" --target gedan $benches >/dev/null

if ! command -v vim >/dev/null 2>&1; then
    echo "(vim is not installed: the start-up ratio to vim is left out; apt-get install -y vim)"
fi
if ! command -v rg >/dev/null 2>&1; then
    echo "(ripgrep is not installed: the card search's ratio to rg is left out; apt-get install -y ripgrep)"
fi
for b in $benches; do
    case "$b" in *"${1:-}"*) ;; *) continue ;; esac
    echo "== $b"
    "$BUILD/$b" --benchmark_counters_tabular=true 2>/dev/null | grep -v -E '^(Run on|CPU Caches|  L[123] |Load Average|\*\*\*WARNING)'
done
