#!/usr/bin/env bash
# deploy/ on a real Slurm: starts a one-node cluster on this machine with daemons of its own
# (its own munge key, config, state and log folders in a temporary folder, free ports), plays a
# run of 10^8 spins in 8 shards through deploy/slurm-run.sh, cancels one task while it plays,
# resubmits it as the README says, and compares the merged report with one selva-sim playing
# the same spins and seed. Exit 0 when everything matched. Installs slurm-wlm and munge when
# they are missing; stops its daemons by process id at the end, whatever happened.
#
#   deploy/test-slurm.sh [path/to/selva-sim]     (default: build/tools/sim/selva-sim)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
sim=$(realpath "${1:-$repo/build/tools/sim/selva-sim}")
[ -x "$sim" ] || { echo "test-slurm.sh: no selva-sim at $sim: build it first (make build)" >&2; exit 2; }
say() { echo "test-slurm.sh: $*" >&2; }
die() { say "FAILED: $*"; exit 1; }

missing=()
for package in slurm-wlm munge; do
    dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    say "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
[ "$(id -u)" = 0 ] || die "the one-node cluster's daemons run as root and munge: run this as root"

work=$(mktemp -d -t selva-slurm.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2> /dev/null || true
    done
    if [ "$status" != 0 ] && [ -d "$work/log" ]; then
        for log in "$work"/log/*.log; do say "--- $log"; tail -n 20 "$log" >&2 || true; done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

mkdir -p "$work"/{munge,munge-run,state,spool,log,run}
chown munge:munge "$work/munge" "$work/munge-run"
chmod 700 "$work/munge"
runuser -u munge -- mungekey -c -k "$work/munge/munge.key"
runuser -u munge -- munged -F --key-file "$work/munge/munge.key" --socket "$work/munge-run/munge.socket.2" \
    --pid-file "$work/munge-run/munged.pid" --seed-file "$work/munge/munge.seed" \
    --log-file "$work/munge/munged.log" &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/munge-run/munge.socket.2" ] && break; sleep 0.1; done
[ -S "$work/munge-run/munge.socket.2" ] || die "munged did not start"

cpus=$(nproc)
cat > "$work/slurm.conf" << CONF
ClusterName=selvatest
SlurmctldHost=localhost
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge-run/munge.socket.2
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SwitchType=switch/none
JobCompType=jobcomp/filetxt
JobCompLoc=$work/log/jobcomp.txt
ReturnToService=2
KillWait=5
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=main Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
slurmctld -D -f "$SLURM_CONF" > "$work/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N localhost -f "$SLURM_CONF" > "$work/log/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
    sinfo -h -o %T 2> /dev/null | grep -Eq '^(idle|mixed|allocated)' && break
    sleep 0.2
done
sinfo -h -o %T | grep -Eq '^(idle|mixed|allocated)' || die "the node did not come up: $(sinfo 2>&1)"
say "a one-node cluster of $cpus CPUs is up"

deadline=$((SECONDS + 600))
in_time() { [ "$SECONDS" -lt "$deadline" ] || die "took longer than ten minutes"; }
settings=(--spins 1e8 --shards 8 --seed 2027 --block 4194304)
out="$work/run"

"$repo/deploy/slurm-run.sh" "${settings[@]}" --cpus 1 --out "$out" --sim "$sim" 2> "$work/submit.txt"
job=$(head -n 1 "$out/jobs")
say "submitted array job $job"

# Cancel shard 3 once it has played some spins and before it ends.
cancelled=0
while [ "$cancelled" = 0 ]; do
    in_time
    if [ -f "$out/shards/shard-3.progress" ] && [ "$(cut -d' ' -f1 "$out/shards/shard-3.progress")" -gt 0 ]; then
        scancel "${job}_3"
        cancelled=1
    elif [ -f "$out/shards/shard-3.json" ]; then
        die "shard 3 ended before it could be cancelled"
    fi
    sleep 0.2
done
say "cancelled task ${job}_3 midway"

merge=$(tail -n 1 "$out/jobs")
while [ -n "$(squeue -h -j "$merge" -t PD,R,CF,CG,S -o %i)" ]; do in_time; sleep 0.5; done
[ ! -f "$out/report.txt" ] || die "the merge wrote a report without shard 3"
grep -q "shards missing of 8: 3 " "$out/logs/merge-$merge.log" || die "the merge did not name shard 3: $(cat "$out/logs/merge-$merge.log")"
[ ! -f "$out/shards/shard-3.json" ] || die "the cancelled shard left a shard file"
log3="$out/logs/selva-sim-${job}_3.log"
grep -q CANCELLED "$log3" || die "the cancelled task's log does not say so: $(cat "$log3")"
for k in 0 1 2 4 5 6 7; do
    [ -f "$out/shards/shard-$k.json" ] || die "shard $k is missing"
    [ -f "$out/logs/selva-sim-${job}_$k.log" ] || die "no log selva-sim-${job}_$k.log"
done
say "the merge named shard 3 as missing; resubmitting it"

"$repo/deploy/slurm-run.sh" --resubmit --out "$out" --cpus 1 --wait > "$work/merged.txt" 2> "$work/resubmit.err" ||
    die "the resubmitted run did not merge: $(cat "$work/resubmit.err")"
grep -q "shards 3 of 8" "$work/resubmit.err" || die "the resubmission was not of shard 3 alone: $(cat "$work/resubmit.err")"

"$sim" --spins 100000000 --seed 2027 --block 4194304 --threads "$cpus" > "$work/single.txt"
strip() { sed '/^speed /d' "$1"; }
if ! diff <(strip "$work/single.txt") <(strip "$work/merged.txt") > "$work/diff.txt"; then
    die "the merged report differs from the single run: $(head -n 20 "$work/diff.txt")"
fi
for table in wins events paytable bonus6; do
    [ -s "$out/tables/$table.csv" ] || die "no merged table $table.csv"
done
say "ok: 10^8 spins in 8 Slurm shards, one cancelled and resubmitted, merged to the single run's report"
