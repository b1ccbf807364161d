#!/bin/sh
# Runs clang-tidy with the repository's .clang-tidy over the game's own sources (not the tests or
# benchmarks), using the compile commands of a configured build folder. Exit 1 if any check fires.
#   scripts/tidy.sh [BUILD] [JOBS]
cd "$(dirname "$0")/.." || exit 2
BUILD="${1:-build}"
JOBS="${2:-$(nproc)}"
TIDY=$(command -v clang-tidy || command -v clang-tidy-14) || { echo "clang-tidy is not installed" >&2; exit 2; }
[ -f "$BUILD/compile_commands.json" ] || { echo "$BUILD/compile_commands.json is missing: configure first" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Only the files this build compiles: the browser's entry files, for one, build with Emscripten.
git ls-files 'engine/*.cpp' 'platform/*.cpp' 'core/*.cpp' 'table/*.cpp' 'bonus/*.cpp' 'shell/*.cpp' \
    'app/*.cpp' 'tools/sim/*.cpp' | while IFS= read -r file; do
    grep -q "\"file\": \"[^\"]*/$file\"" "$BUILD/compile_commands.json" && echo "$file"
done | xargs -P "$JOBS" -n 4 "$TIDY" -p "$BUILD" --quiet >"$out" 2>/dev/null
status=$?
grep -E 'warning:|error:' "$out" | sort -u
[ $status -eq 0 ] || exit 1
