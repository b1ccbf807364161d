#!/usr/bin/env bash
# Checks deploy/k8s/ offline: renders the manifests as deploy/k8s-run.sh would and validates
# every document against the Kubernetes API schema of its kind (npm's kubernetes-models, put
# into BUILD/k8s-check when missing). Exit 0 when every document is valid.
#
#   deploy/check-k8s.sh [BUILD]      (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tools="$repo/${1:-build}/k8s-check"
mkdir -p "$tools"
if [ ! -d "$tools/node_modules/kubernetes-models" ] || [ ! -d "$tools/node_modules/yaml" ]; then
    command -v npm > /dev/null || {
        sudo=""
        [ "$(id -u)" = 0 ] || sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends nodejs npm > /dev/null
    }
    npm install --silent --no-audit --no-fund --prefix "$tools" kubernetes-models@4 yaml@2 > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$repo/deploy/k8s-run.sh" --spins 1e11 --shards 200 --seed 2026 --storage-class nfs --render "$work"
cat > "$work/check.cjs" << 'JS'
const fs = require("fs");
const YAML = require("yaml");
const kinds = {
  "batch/v1 Job": require("kubernetes-models/batch/v1").Job,
  "v1 PersistentVolumeClaim": require("kubernetes-models/v1").PersistentVolumeClaim,
};
let bad = 0;
for (const file of process.argv.slice(2)) {
  for (const doc of YAML.parseAllDocuments(fs.readFileSync(file, "utf8"))) {
    if (doc.errors.length) { console.error(`${file}: ${doc.errors[0].message}`); bad++; continue; }
    const object = doc.toJSON();
    const Kind = kinds[`${object.apiVersion} ${object.kind}`];
    if (!Kind) { console.error(`${file}: no schema for ${object.apiVersion} ${object.kind}`); bad++; continue; }
    try {
      new Kind(object).validate();
      console.log(`${file}: ${object.kind} ${object.metadata.name}: valid`);
    } catch (e) {
      console.error(`${file}: ${object.kind} ${object.metadata.name}: ${e.message}`);
      bad++;
    }
  }
}
process.exit(bad ? 1 : 0);
JS
NODE_PATH="$tools/node_modules" node "$work/check.cjs" "$work/run.yaml" "$work/merge.yaml"
