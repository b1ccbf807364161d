#!/usr/bin/env bash
# A selva-sim run on Kubernetes in one command: renders deploy/k8s/run.yaml (the results volume
# claim and the Indexed Job, one pod per shard) and deploy/k8s/merge.yaml with the run's
# settings, applies the run, waits for it, then applies the merge Job and prints its report.
#
#   deploy/k8s-run.sh --spins 1e11 --shards 200 --seed 2026 [options]
#
# Options: --name N (default selva-sim), --image I (default selva-sim:latest, see
# deploy/Containerfile), --cpus C per pod (default 4), --parallelism P (default: the shards),
# --storage-class S (one that offers ReadWriteMany), --block B, --warmup W, --lines L, --bet B,
# and --render DIR to only write the two manifests into DIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "k8s-run.sh: $*" >&2; exit 2; }
need() { [ $# -ge 2 ] && [ -n "$2" ] || fail "$1: missing value"; }
whole() { [[ $2 =~ ^[0-9]+$ ]] || fail "$1: not a whole number: '$2'"; }

spins='' shards='' seed='' name=selva-sim image=selva-sim:latest cpus=4 parallelism='' class='' render=''
settings=()
while [ $# -gt 0 ]; do
    case $1 in
        --spins) need "$@"; spins=$2; shift ;;
        --shards) need "$@"; whole "$1" "$2"; shards=$2; shift ;;
        --seed) need "$@"; whole "$1" "$2"; seed=$2; shift ;;
        --name) need "$@"; [[ $2 =~ ^[a-z0-9]([-a-z0-9]{0,40}[a-z0-9])?$ ]] || fail "--name: a DNS label"; name=$2; shift ;;
        --image) need "$@"; [[ $2 =~ ^[A-Za-z0-9._/:@-]+$ ]] || fail "--image: '$2'"; image=$2; shift ;;
        --cpus) need "$@"; whole "$1" "$2"; cpus=$2; shift ;;
        --parallelism) need "$@"; whole "$1" "$2"; parallelism=$2; shift ;;
        --storage-class) need "$@"; [[ $2 =~ ^[a-z0-9.-]+$ ]] || fail "--storage-class: '$2'"; class=$2; shift ;;
        --block | --warmup | --lines | --bet) need "$@"; whole "$1" "$2"; settings+=("$1" "$2"); shift ;;
        --render) need "$@"; render=$2; shift ;;
        -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) fail "unknown argument '$1' (try --help)" ;;
    esac
    shift
done
[ -n "$spins" ] && [ -n "$shards" ] && [ -n "$seed" ] || fail "--spins, --shards and --seed are needed"
if [[ $spins =~ ^([0-9]+)e([0-9]+)$ ]]; then
    spins=${BASH_REMATCH[1]}$(printf "%${BASH_REMATCH[2]}s" '' | tr ' ' 0)
fi
whole --spins "$spins"
[ "$shards" -ge 1 ] || fail "--shards: at least 1"
parallelism=${parallelism:-$shards}

args="\"--spins\", \"$spins\", \"--seed\", \"$seed\""
for value in "${settings[@]}"; do args="$args, \"$value\""; done
storage_class=''
[ -z "$class" ] || storage_class="storageClassName: $class"
fill() {
    sed -e "s|@NAME@|$name|g" -e "s|@IMAGE@|$image|g" -e "s|@SHARDS@|$shards|g" \
        -e "s|@PARALLELISM@|$parallelism|g" -e "s|@MAX_FAILED@|$(((shards + 9) / 10))|g" \
        -e "s|@CPUS@|$cpus|g" -e "s|@ARGS@|$args|g" -e "s|@STORAGE_CLASS@|$storage_class|g" "$1"
}

if [ -n "$render" ]; then
    mkdir -p "$render"
    fill "$here/k8s/run.yaml" > "$render/run.yaml"
    fill "$here/k8s/merge.yaml" > "$render/merge.yaml"
    exit 0
fi
command -v kubectl > /dev/null || fail "kubectl is not on the PATH"
fill "$here/k8s/run.yaml" | kubectl apply -f -
echo "k8s-run.sh: job/$name plays $shards shards; kubectl get job $name shows how many are done" >&2
kubectl wait --for=condition=complete --timeout=-1s "job/$name"
fill "$here/k8s/merge.yaml" | kubectl apply -f -
kubectl wait --for=condition=complete --timeout=1h "job/$name-merge"
kubectl logs "job/$name-merge"
