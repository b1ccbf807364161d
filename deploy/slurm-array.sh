#!/bin/sh
# selva-sim as a Slurm job array: each array task plays one shard of the run, its task id
# counted from the array's first id being K, and the array's size N.
#
#   sbatch deploy/slurm-array.sh
#   selva-sim merge results/shard-*.json        (once every task has ended)
#
# A task that is cancelled or pre-empted leaves no shard file (selva-sim stops on SIGTERM with
# status 143), so the merge names the missing shard: run that task again with
#   sbatch --array=K deploy/slurm-array.sh      (K as the merge names it; keep the size below)
#SBATCH --job-name=selva-sim
#SBATCH --array=0-99
#SBATCH --cpus-per-task=8
#SBATCH --time=04:00:00
#SBATCH --output=selva-sim-%a.log
set -eu
spins=100000000000   # the whole run: 10^11 spins
seed=2026
shards=100           # N: the size of --array above
k=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))

mkdir -p results
selva-sim --spins "$spins" --seed "$seed" --threads "${SLURM_CPUS_PER_TASK:-1}" --json \
    --shard "$k/$shards" > "results/shard-$k.json.part"
mv "results/shard-$k.json.part" "results/shard-$k.json"
