#!/bin/sh
# The fuzz targets for a longer while than CI gives them, side by side, each
# with its own corpus under build-fuzz/corpus (kept between runs), then the
# executions each one made.
#   fuzz/run-long.sh             every target for 600 seconds
#   fuzz/run-long.sh 3600        every target for an hour
#   fuzz/run-long.sh 600 mml     only targets whose name contains "mml"
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
BUILD=${GEDAN_FUZZ_DIR:-build-fuzz}
CXX=${CXX:-clang++} cmake -S . -B "$BUILD" -G Ninja -DGEDAN_FUZZ=ON -DGEDAN_BENCH=OFF >/dev/null
targets=$(for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" .cpp); case "$n" in *"${2:-}"*) echo "$n" ;; esac; done)
cmake --build "$BUILD" --target $targets >/dev/null
mkdir -p "$BUILD/logs"
for t in $targets; do
    mkdir -p "$BUILD/corpus/$t"
    "$BUILD/$t" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -print_final_stats=1 \
        "$BUILD/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 &
done
failed=0
wait || failed=1
for t in $targets; do
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log" | tail -1)
    crash=$(grep -l -E '^(==[0-9]+==ERROR|SUMMARY: )' "$BUILD/logs/$t.log" >/dev/null 2>&1 && echo " FOUND A FAULT (see $BUILD/logs/$t.log)" || true)
    [ -n "$crash" ] && failed=1
    printf '%-22s %12s executions in %ss%s\n' "$t" "${execs:-?}" "$SECONDS_EACH" "$crash"
done
exit $failed
