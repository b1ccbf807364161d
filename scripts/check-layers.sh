#!/bin/sh
# Every arrow of the layer order points one way:
#
#   app -> table, bonus, shell -> core -> platform, engine
#
# engine/ and platform/ know nothing of each other or of the screens (both may use common/, the
# standard-library helpers they share); no screen layer includes another; platform/sdl/ is the only
# game code that includes SDL. Prints each include that breaks a rule; exit 1 if any does.
# The tree to check: the repository, or the folder given (the checker's own test uses a small one).
cd "${1:-$(dirname "$0")/..}" || exit 2

# The folders a layer may include from, besides its own.
allowed() {
    case "$1" in
        common) echo "" ;;
        engine) echo "common" ;;
        platform) echo "common" ;;
        platform/sdl | platform/store | platform/synth) echo "common platform" ;;
        core) echo "common engine platform" ;;
        table | bonus | shell) echo "common engine platform core" ;;
        app) echo "common engine platform platform/sdl platform/store platform/synth core table bonus shell" ;;
    esac
}

violations() {
    for layer in common engine platform platform/sdl platform/store platform/synth core table bonus shell app; do
        [ -d "$layer" ] || continue
        ok=" $(allowed "$layer") "
        # The platform folder's own files, without its backends (they are layers of their own).
        depth=""
        [ "$layer" = platform ] && depth="-maxdepth 1"
        # shellcheck disable=SC2086
        files=$(find "$layer" $depth \( -name '*.h' -o -name '*.cpp' \) | sort)
        [ -n "$files" ] || continue
        # One grep a layer; the includes are then read with the shell's own string operations.
        # shellcheck disable=SC2086
        grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' $files | while IFS= read -r hit; do
            target=${hit#*\"}
            target=${target%%\"*}
            case "$target" in
                platform/sdl/* | platform/store/* | platform/synth/*) to=${target%/*} ;;
                *) to=${target%%/*} ;;
            esac
            [ "$to" = "$layer" ] && continue
            case "$ok" in
                *" $to "*) ;;
                *) echo "$hit    ($layer/ must not include $to/)" ;;
            esac
        done
        if [ "$layer" != platform/sdl ]; then
            # shellcheck disable=SC2086
            grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' $files |
                sed 's|$|    (only platform/sdl/ includes SDL)|'
        fi
    done
}

found=$(violations)
if [ -n "$found" ]; then
    echo "$found"
    exit 1
fi
exit 0
