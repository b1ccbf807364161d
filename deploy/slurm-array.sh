#!/bin/sh
# One shard of a selva-sim run as a Slurm array task: the task id K plays shard K of the run.
# deploy/slurm-run.sh submits it, passing the run in the environment:
#   SELVA_SIM     the program, as an absolute path every node can run
#   SELVA_SHARDS  N, the run's shard count (the array's ids are shard numbers, 0 .. N - 1)
#   SELVA_OUT     the results folder, on storage that every node and the merge job see
#   SELVA_ARGS    the run's selva-sim options (--spins, --seed, ...), the same for every shard
# The task id is the shard's number itself, so a task resubmitted alone (--array=3) plays
# shard 3. A task that is cancelled or pre-empted stops on SIGTERM (status 143) and leaves
# only shard-K.json.part; the merge then names the shard as missing.
#SBATCH --job-name=selva-sim
#SBATCH --cpus-per-task=8
#SBATCH --time=04:00:00
set -eu
k=${SLURM_ARRAY_TASK_ID:?"not run as a Slurm array task"}
: "${SELVA_SIM:?"SELVA_SIM must name the selva-sim program (deploy/slurm-run.sh sets it)"}"
: "${SELVA_SHARDS:?"SELVA_SHARDS must give the run's shard count"}"
: "${SELVA_OUT:?"SELVA_OUT must name the results folder"}"
if [ ! -x "$SELVA_SIM" ]; then
    echo "slurm-array.sh: $SELVA_SIM cannot be run on $(hostname); install selva-sim where every node finds it" >&2
    exit 127
fi
dir="$SELVA_OUT/shards"
mkdir -p "$dir"
# SELVA_ARGS is split on spaces: the options are numbers and plain words.
# shellcheck disable=SC2086
"$SELVA_SIM" $SELVA_ARGS --threads "${SLURM_CPUS_PER_TASK:-1}" --json --shard "$k/$SELVA_SHARDS" \
    --progress-file "$dir/shard-$k.progress" > "$dir/shard-$k.json.part"
mv "$dir/shard-$k.json.part" "$dir/shard-$k.json"
