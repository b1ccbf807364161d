#!/usr/bin/env bash
# One run of selva-sim as N local processes, one shard each, merged at the end: the same report
# as one process playing the whole run.
#
#   usage: deploy/local.sh N [--out DIR] [--json] [--csv DIR] [selva-sim options]
#   e.g.   deploy/local.sh 8 --spins 1000000000 --seed 7 --csv tables
#
# The shards' JSON files and progress go to DIR/shards (default: the current folder's
# ./shards). --json and --csv DIR are the merged run's: its report as JSON, its tables as CSV.
# Each shard plays on one thread unless --threads says otherwise. Ctrl-C stops every shard and
# says how far the run got. SELVA_SIM names the program (default: selva-sim on the PATH).
set -euo pipefail

fail() { echo "local.sh: $*" >&2; exit 2; }
[ $# -ge 1 ] || fail "usage: deploy/local.sh N [--out DIR] [--json] [--csv DIR] [selva-sim options]"
n=$1
shift
case $n in '' | *[!0-9]* | 0*) fail "N must be a whole number from 1, got '$n'" ;; esac
[ "$n" -le 1024 ] || fail "N must be at most 1024, got $n"

out=.
spins=1000000
merge_args=()
play_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --json) merge_args+=(--json) ;;
        --csv | --out)
            [ $# -ge 2 ] && [ -n "$2" ] || fail "$1: missing folder"
            if [ "$1" = --csv ]; then merge_args+=(--csv "$2"); else out=$2; fi
            shift ;;
        --shard | --progress-file) fail "$1 is set for each shard by local.sh" ;;
        --spins)
            [ $# -ge 2 ] || fail "--spins: missing value"
            spins=$2
            play_args+=("$1" "$2")
            shift ;;
        *) play_args+=("$1") ;;
    esac
    shift
done
sim=${SELVA_SIM:-selva-sim}
command -v "$sim" > /dev/null || fail "cannot find $sim (set SELVA_SIM to the program)"
shards="$out/shards"
mkdir -p "$shards"
rm -f "$shards"/shard-*.json "$shards"/shard-*.json.part "$shards"/shard-*.progress

pids=()
stopped=0
stop() {
    stopped=1
    kill -TERM "${pids[@]}" 2> /dev/null || true
}
trap stop INT TERM
for ((k = 0; k < n; k++)); do
    "$sim" --threads 1 "${play_args[@]}" --json --shard "$k/$n" \
        --progress-file "$shards/shard-$k.progress" > "$shards/shard-$k.json.part" &
    pids+=($!)
done

# One bar for the whole run while the shards play, when there is a terminal to draw it on.
if [ -t 2 ]; then
    while [ "$stopped" = 0 ] && kill -0 "${pids[@]}" 2> /dev/null; do
        printf '\r%s' "$("$sim" progress --spins "$spins" "$shards" 2> /dev/null)" >&2 || true
        sleep 1
    done
fi
failed=0
for ((k = 0; k < n; k++)); do
    pid=${pids[$k]}
    while :; do
        status=0
        wait "$pid" || status=$?
        # A trapped signal ends `wait` early; the shard is still stopping.
        if [ "$status" -gt 128 ] && kill -0 "$pid" 2> /dev/null; then continue; fi
        break
    done
    # Only a shard that played to its end gets its name: the merge finds no half shard.
    if [ "$status" = 0 ]; then
        mv "$shards/shard-$k.json.part" "$shards/shard-$k.json"
    else
        failed=$((failed + 1))
    fi
done
[ -t 2 ] && printf '\r%s\n' "$("$sim" progress --spins "$spins" "$shards" 2> /dev/null)" >&2
if [ "$stopped" = 1 ]; then
    echo "local.sh: stopped: $("$sim" progress --spins "$spins" "$shards"); the shards are in $shards" >&2
    exit 130
fi
[ "$failed" = 0 ] || { echo "local.sh: $failed of $n shards failed; their logs are above" >&2; exit 1; }
"$sim" merge "${merge_args[@]}" "$shards"
