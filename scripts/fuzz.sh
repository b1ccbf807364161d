#!/bin/sh
# Runs each libFuzzer target of BUILD for SECONDS on a corpus seeded from the game's real files,
# and writes what each did (executions, and any input that crashed it) to BUILD/fuzz-report.txt.
# Exits 1 when a target found something; the input that did it is kept in BUILD/fuzz-findings/.
set -eu
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-25}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$BUILD/fuzz-findings"
REPORT="$BUILD/fuzz-report.txt"
: >"$REPORT"

seed() {  # seed TARGET FILE...
    target=$1
    shift
    mkdir -p "$WORK/$target"
    for f in "$@"; do [ -f "$f" ] && cp "$f" "$WORK/$target/" || true; done
}
seed scene "$ROOT"/assets/scenes/*.json "$ROOT"/tests/platform/scenes/*.json
seed script "$ROOT"/fuzz/seeds/script/*
seed config "$ROOT"/assets/config.json "$ROOT"/fuzz/seeds/config/*
seed svg "$ROOT"/assets/pictures/*.svg "$ROOT"/tests/platform/pictures/*.svg
seed stored "$ROOT"/fuzz/seeds/stored/*
mkdir -p "$WORK/shard"
"$BUILD/tools/sim/selva-sim" --spins 20000 --block 5000 --shard 0/2 --json >"$WORK/shard/a.json" 2>/dev/null || true
"$BUILD/tools/sim/selva-sim" --spins 20000 --block 5000 --shard 1/2 --json >"$WORK/shard/b.json" 2>/dev/null || true

status=0
for target in scene script config svg stored shard; do
    log="$WORK/$target.log"
    # Leaks of the SVG loader's own library are not the game's: only crashes and reports count.
    ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" \
        "$BUILD/fuzz/fuzz-$target" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/fuzz-findings/$target-" "$WORK/$target" >"$log" 2>&1 || status=1
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    [ -n "$execs" ] || execs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*' || true)
    found=$(grep -c 'ERROR: \|deadly signal\|runtime error' "$log" || true)
    echo "$target executions=${execs:-0} findings=$found" | tee -a "$REPORT"
    if [ "$found" != 0 ]; then grep -m3 'ERROR: \|runtime error\|SUMMARY' "$log" | tee -a "$REPORT"; fi
done
exit $status
