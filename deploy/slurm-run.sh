#!/usr/bin/env bash
# A selva-sim run on a Slurm cluster in one command: the shards as a job array, then a merge job
# that waits for them (--dependency) and writes the run's report and tables into the results
# folder.
#
#   deploy/slurm-run.sh --spins 1e11 --shards 200 --seed 2026 --out DIR [options]
#   deploy/slurm-run.sh --resubmit --out DIR       plays again only the shards missing in DIR
#
# Options: --cpus C (threads per shard, default 8), --time T, --partition P, --wait (show one
# progress bar for the whole run, then print the report), --sim PATH (the program), and the
# run's settings --block B, --warmup W, --lines L, --bet B.
#
# DIR must be on storage that every node sees (the shards write there, the merge reads there),
# and so must the program: by default the selva-sim beside this checkout's build, else the one
# on the PATH, given to the tasks by its absolute path. The results: DIR/report.txt (the text
# report), DIR/report.json, DIR/tables/*.csv; DIR/shards/ the shards' files, DIR/logs/ the
# Slurm logs as selva-sim-JOB_TASK.log and merge-JOB.log.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "slurm-run.sh: $*" >&2; exit 2; }
need() { [ $# -ge 2 ] && [ -n "$2" ] || fail "$1: missing value"; }
whole() { [[ $2 =~ ^[0-9]+$ ]] || fail "$1: not a whole number: '$2'"; }

spins='' shards='' seed='' out='' cpus=8 wait=0 resubmit=0 sim=${SELVA_SIM:-}
settings=() sbatch_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --spins) need "$@"; spins=$2; shift ;;
        --shards) need "$@"; whole "$1" "$2"; shards=$2; shift ;;
        --seed) need "$@"; whole "$1" "$2"; seed=$2; shift ;;
        --out) need "$@"; out=$2; shift ;;
        --cpus) need "$@"; whole "$1" "$2"; cpus=$2; shift ;;
        --time) need "$@"; sbatch_args+=(--time "$2"); shift ;;
        --partition) need "$@"; sbatch_args+=(--partition "$2"); shift ;;
        --sim) need "$@"; sim=$2; shift ;;
        --block | --warmup | --lines | --bet) need "$@"; whole "$1" "$2"; settings+=("$1" "$2"); shift ;;
        --wait) wait=1 ;;
        --resubmit) resubmit=1 ;;
        -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) fail "unknown argument '$1' (try --help)" ;;
    esac
    shift
done
[ -n "$out" ] || fail "--out DIR is needed"
case $out in *"'"* | *'"'* | *' '*) fail "--out: a folder without spaces or quotes, please" ;; esac
mkdir -p "$out/shards" "$out/logs"
out=$(cd "$out" && pwd)

# 1e11 and 10^11 as the issue of a run is usually written.
if [[ $spins =~ ^([0-9]+)(e|\^)([0-9]+)$ ]]; then
    base=${BASH_REMATCH[1]} power=${BASH_REMATCH[3]}
    [ "${BASH_REMATCH[2]}" = e ] || { [ "$base" = 10 ] || fail "--spins: only 10^K"; base=1; }
    spins=$base$(printf "%${power}s" '' | tr ' ' 0)
fi

run_file="$out/run.conf"
if [ "$resubmit" = 1 ]; then
    [ -f "$run_file" ] || fail "--resubmit: $out holds no run (no run.conf)"
    # The run's settings come from the folder; nothing on the command line may change them.
    [ -z "$spins$shards$seed${settings[*]:-}" ] || fail "--resubmit takes the run's settings from $run_file; give only --out and job options"
    # shellcheck source=/dev/null
    . "$run_file"
else
    [ -n "$spins" ] && [ -n "$shards" ] && [ -n "$seed" ] || fail "--spins, --shards and --seed are needed"
    whole --spins "$spins"
    [ "$shards" -ge 1 ] || fail "--shards: at least 1"
    args="--spins $spins --seed $seed ${settings[*]:-}"
    if [ -f "$run_file" ]; then
        fail "$out already holds a run ($run_file); use another folder, or --resubmit to finish it"
    fi
fi

if [ -z "$sim" ]; then
    if [ -x "$here/../build/tools/sim/selva-sim" ]; then
        sim="$here/../build/tools/sim/selva-sim"
    else
        sim=$(command -v selva-sim) || fail "cannot find selva-sim: build it, put it on the PATH or give --sim PATH"
    fi
fi
[ -x "$sim" ] || fail "--sim: cannot run '$sim'"
sim=$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")
# The settings are checked here, once, rather than by every task.
# shellcheck disable=SC2086
"$sim" $args --shard "0/$shards" --version > /dev/null || fail "selva-sim refused the settings: $args"

running_jobs() {
    [ -f "$out/jobs" ] || return 0
    local ids
    ids=$(paste -sd, "$out/jobs")
    squeue -h -j "$ids" -t PD,R,CF,CG,S -o %i 2> /dev/null || true
}

if [ "$resubmit" = 1 ]; then
    [ -z "$(running_jobs)" ] || fail "jobs of this run are still queued or running ($(paste -sd, "$out/jobs")): wait for them, or scancel them first"
    missing=()
    for ((k = 0; k < shards; k++)); do
        [ -f "$out/shards/shard-$k.json" ] || missing+=("$k")
    done
    if [ ${#missing[@]} = 0 ]; then
        echo "slurm-run.sh: no shard is missing in $out; merging again" >&2
    fi
    list=$(IFS=,; echo "${missing[*]:-}")
else
    printf 'spins=%s\nshards=%s\nseed=%s\nargs="%s"\n' "$spins" "$shards" "$seed" "$args" > "$run_file"
    : > "$out/jobs"
    list="0-$((shards - 1))"
fi

export SELVA_SIM="$sim" SELVA_SHARDS="$shards" SELVA_OUT="$out" SELVA_ARGS="$args"
rm -f "$out/report.txt" "$out/report.json"
dependency=()
if [ -n "$list" ]; then
    for k in ${list//,/ }; do rm -f "$out/shards/shard-$k.json.part" "$out/shards/shard-$k.progress"; done
    job=$(sbatch --parsable --array="$list" --cpus-per-task="$cpus" "${sbatch_args[@]}" \
        --output="$out/logs/selva-sim-%A_%a.log" "$here/slurm-array.sh")
    job=${job%%;*}
    echo "$job" >> "$out/jobs"
    dependency=(--dependency="afterany:$job")
    echo "slurm-run.sh: submitted job $job: shards $list of $shards" >&2
fi

# The merge runs whatever became of the shards (afterany): it writes the report when every
# shard is there, and names the missing ones in its log otherwise.
cat > "$out/merge.sh" << MERGE
#!/bin/sh
set -eu
'$sim' merge --csv '$out/tables' '$out/shards' > '$out/report.txt.part'
'$sim' merge --json '$out/shards' > '$out/report.json'
mv '$out/report.txt.part' '$out/report.txt'
MERGE
merge=$(sbatch --parsable "${dependency[@]}" --job-name=selva-sim-merge "${sbatch_args[@]}" \
    --output="$out/logs/merge-%j.log" "$out/merge.sh")
merge=${merge%%;*}
echo "$merge" >> "$out/jobs"
echo "slurm-run.sh: submitted merge job $merge; the report will be $out/report.txt" >&2
[ "$wait" = 1 ] || exit 0

while [ -n "$(squeue -h -j "$merge" -t PD,R,CF,CG,S -o %i 2> /dev/null)" ]; do
    [ -t 2 ] && printf '\r%s' "$("$sim" progress --spins "$spins" "$out/shards")" >&2
    sleep 2
done
[ -t 2 ] && printf '\r%s\n' "$("$sim" progress --spins "$spins" "$out/shards")" >&2
if [ -f "$out/report.txt" ]; then
    cat "$out/report.txt"
    exit 0
fi
echo "slurm-run.sh: the merge found no whole run:" >&2
cat "$out/logs/merge-$merge.log" >&2 || true
echo "slurm-run.sh: play the missing shards again with: deploy/slurm-run.sh --resubmit --out $out" >&2
exit 1
