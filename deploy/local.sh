#!/bin/sh
# One run of selva-sim as N local processes, one shard each, merged at the end: the same report
# as one process playing the whole run.
#
#   usage: deploy/local.sh N [selva-sim options]
#   e.g.   deploy/local.sh 8 --spins 1000000000 --seed 7
#
# It is the one-liner below, with N and the options filled in; the shards' JSON files are left
# in the current folder. SELVA_SIM names the program (default: selva-sim on the PATH).
#
#   seq 0 7 | xargs -P 8 -I{} sh -c 'selva-sim --spins 1000000000 --seed 7 --threads 1 --json --shard {}/8 > shard-{}.json' && selva-sim merge shard-*.json
set -eu
n=$1
shift
sim=${SELVA_SIM:-selva-sim}
rm -f shard-*.json
seq 0 $((n - 1)) | xargs -P "$n" -I{} sh -c "'$sim' $* --threads 1 --json --shard {}/$n > shard-{}.json"
"$sim" merge shard-*.json
