#!/bin/sh
# Builds the benchmarks (optimised) and prints their figures: terminal bytes
# per key, per bar move and per repaint (for a terminal that says who it is
# and for one that does not), write() calls per frame, idle wake-ups, time
# per key, start-up time and memory with the ratio to vim, editor and print
# throughput, file and sound timings, and on two sets of generated German
# text (cards filled as users mostly fill them, and full cards) the card
# file's search and sort on a million cards with their ratios to ripgrep
# and GNU sort, the CSV, JSON and Markdown exports of a million cards
# against cat and the import of 100,000 paragraphs. gedan and its peer run
# in turns, run by run (gedan, peer, gedan, peer ...), and every timed pair
# gives its min, median and max.
#
# Every benchmark runs three ways: at all cores, under taskset -c 0,1 and
# under taskset -c 0 (gedan counts its workers from the CPUs it may use);
# the machine's load is printed before each. Every goal a benchmark checks
# prints "goal met:" or "GOAL MISSED:"; the missed ones are listed again at
# the end, one line each, and the script exits with status 1. A goal that
# could not be measured (vim or ripgrep missing) counts as missed. Not part
# of CI: a shared machine gives noisy figures, so run it on a quiet one.
#   bench/run.sh                all benchmarks, three ways
#   bench/run.sh startup        only those whose name contains "startup"
#   bench/run.sh --10m [NAME]   also the sort of 10,000,000 cards, at all
#                               cores (about 10 GB of disk under $CARDS_BENCH_DIR)
#   GEDAN_BENCH_CPUS="0" bench/run.sh   only the settings named (all, 0,1, 0)
set -eu
cd "$(dirname "$0")/.."
big=
if [ "${1:-}" = "--10m" ]; then
    big=1
    shift
fi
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
for cpus in ${GEDAN_BENCH_CPUS:-all 0,1 0}; do
    if [ "$cpus" = all ]; then
        setting="all cores"
        run=""
    else
        setting="taskset -c $cpus"
        run="taskset -c $cpus"
    fi
    for b in $benches; do
        case "$b" in *"${1:-}"*) ;; *) continue ;; esac
        echo "== $b, $setting (load: $(cut -d' ' -f1-3 /proc/loadavg))"
        status=0
        # The sort of 10,000,000 cards at all cores only: it takes minutes.
        CARDS_BENCH_10M=$([ "$cpus" = all ] && echo "$big" || true) \
            $run "$BUILD/$b" --benchmark_counters_tabular=true >"$out" 2>/dev/null || status=$?
        grep -v -E '^(Run on|CPU Caches|  L[123] |Load Average|\*\*\*WARNING|MISSED: )' "$out" || true
        grep '^MISSED: ' "$out" | sed "s/^MISSED: /MISSED: $b, $setting: /" >>"$missed" || true
        if [ "$status" -ne 0 ] && ! grep -q "^MISSED: $b, $setting: " "$missed"; then
            echo "MISSED: $b, $setting: the benchmark failed (exit status $status)" >>"$missed"
        fi
    done
done

echo
if [ -s "$missed" ]; then
    echo "== goals missed"
    cat "$missed"
    exit 1
fi
echo "== every goal met"
