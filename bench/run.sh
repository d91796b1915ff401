#!/bin/sh
# Builds the benchmarks (optimised) and prints their figures: terminal bytes
# per key, per bar move and per repaint, write() calls per frame, idle
# wake-ups, time per key, start-up time and memory with the ratio to vim,
# editor and print throughput, file and sound timings, and on generated
# German text the card file's search and sort on a million cards with their
# ratios to ripgrep and GNU sort, the export of a million cards against cat
# and the import of 100,000 paragraphs. gedan and its peer run in turns,
# run by run (gedan, peer, gedan, peer ...), and every timed pair gives its
# min, median and max.
#
# Every goal a benchmark checks prints "goal met:" or "GOAL MISSED:"; the
# missed ones are listed again at the end, one line each, and the script
# exits with status 1. A goal that could not be measured (vim or ripgrep
# missing) counts as missed. Not part of CI: a shared machine gives noisy
# figures, so run it on a quiet one.
#   bench/run.sh            all benchmarks
#   bench/run.sh startup    only those whose name contains "startup"
set -eu
cd "$(dirname "$0")/.."
BUILD=${GEDAN_BENCH_DIR:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEDAN_BENCH=ON >/dev/null
benches=$(for f in bench/*_bench.cpp; do basename "$f" .cpp; done)
cmake --build "$BUILD" --target gedan $benches >/dev/null

if ! command -v vim >/dev/null 2>&1; then
    echo "(vim is not installed: the ratios to vim cannot be measured; apt-get install -y vim)"
fi
if ! command -v rg >/dev/null 2>&1; then
    echo "(ripgrep is not installed: the search's ratio to rg cannot be measured; apt-get install -y ripgrep)"
fi
out=$(mktemp)
missed=$(mktemp)
trap 'rm -f "$out" "$missed"' EXIT
for b in $benches; do
    case "$b" in *"${1:-}"*) ;; *) continue ;; esac
    echo "== $b"
    status=0
    "$BUILD/$b" --benchmark_counters_tabular=true >"$out" 2>/dev/null || status=$?
    grep -v -E '^(Run on|CPU Caches|  L[123] |Load Average|\*\*\*WARNING|MISSED: )' "$out" || true
    grep '^MISSED: ' "$out" | sed "s/^MISSED: /MISSED: $b: /" >>"$missed" || true
    if [ "$status" -ne 0 ] && ! grep -q "^MISSED: $b: " "$missed"; then
        echo "MISSED: $b: the benchmark failed (exit status $status)" >>"$missed"
    fi
done

echo
if [ -s "$missed" ]; then
    echo "== goals missed"
    cat "$missed"
    exit 1
fi
echo "== every goal met"
