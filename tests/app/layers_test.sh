#!/bin/sh
# The layer checker on a small tree: every forbidden arrow is reported by its file, the allowed
# ones are not, and a clean tree passes.
set -u
CHECK="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree() {
    rm -rf "$WORK/t" && mkdir -p "$WORK/t"
    for d in common engine platform platform/sdl platform/store platform/synth core table bonus shell app; do
        mkdir -p "$WORK/t/$d"
    done
    # The allowed arrows, one file each.
    echo '#include "common/Helper.h"' >"$WORK/t/engine/Slot.cpp"
    echo '#include "common/Helper.h"' >"$WORK/t/platform/Object.cpp"
    echo '#include "platform/Object.h"' >"$WORK/t/platform/store/Store.cpp"
    echo '#include <SDL.h>' >"$WORK/t/platform/sdl/Backend.cpp"
    printf '#include "engine/Slot.h"\n#include "platform/Object.h"\n' >"$WORK/t/core/Game.h"
    echo '#include "core/Game.h"' >"$WORK/t/table/Table.cpp"
    echo '#include "core/Game.h"' >"$WORK/t/bonus/Bonus.cpp"
    echo '#include "Local.h"' >"$WORK/t/shell/Menu.cpp"
    printf '#include "table/Table.h"\n#include "platform/sdl/Backend.h"\n' >"$WORK/t/app/Main.cpp"
}

tree
sh "$CHECK" "$WORK/t" >"$WORK/out" || { cat "$WORK/out"; fail "a clean tree was refused"; }

# One forbidden arrow at a time: the checker must fail and name the file.
while IFS='|' read -r file include; do
    tree
    echo "#include $include" >>"$WORK/t/$file"
    if sh "$CHECK" "$WORK/t" >"$WORK/out"; then
        fail "$file including $include passed"
    fi
    grep -q "^$file:" "$WORK/out" || { cat "$WORK/out"; fail "$file was not named"; }
done <<'CASES'
engine/Slot.cpp|"platform/Object.h"
engine/Slot.cpp|"core/Game.h"
platform/Object.cpp|"engine/Slot.h"
platform/Object.cpp|"table/Table.h"
platform/store/Store.cpp|"platform/sdl/Backend.h"
platform/store/Store.cpp|"core/Game.h"
core/Game.h|"table/Table.h"
core/Game.h|"platform/sdl/Backend.h"
table/Table.cpp|"bonus/Bonus.h"
bonus/Bonus.cpp|"shell/Menu.h"
shell/Menu.cpp|"table/Table.h"
shell/Menu.cpp|"app/Main.h"
core/Game.h|<SDL.h>
table/Table.cpp|<SDL2/SDL_image.h>
CASES
echo "ok"
