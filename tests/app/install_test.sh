#!/bin/sh
# Installs the build into a fresh prefix and plays the installed game headless from another
# folder: it must find its assets under the prefix, and the desktop files must validate.
set -u
BUILD="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install"; }

APP=io.selvaslots.Selva
for file in bin/selva bin/selva-sim share/selva/scenes/Splash.json share/selva/pictures/emblem.svg \
            share/selva/config.json share/applications/$APP.desktop share/metainfo/$APP.metainfo.xml \
            share/icons/hicolor/scalable/apps/$APP.svg share/icons/hicolor/48x48/apps/$APP.png \
            share/icons/hicolor/256x256/apps/$APP.png; do
    [ -s "$PREFIX/$file" ] || fail "$file was not installed"
done

# From a folder with no assets in it, and without SELVA_ASSETS pointing anywhere.
mkdir "$WORK/elsewhere"
cd "$WORK/elsewhere" || exit 1
env -u SELVA_ASSETS SDL_AUDIODRIVER=dummy "$PREFIX/bin/selva" --headless --no-ads --seconds 1 \
    --data-dir "$WORK/data" >"$WORK/game.log" 2>&1 || { cat "$WORK/game.log"; fail "the installed game did not run"; }
grep -q "ERROR" "$WORK/data/selva.log" && { cat "$WORK/data/selva.log"; fail "the installed game logged errors"; }

# A binary copied away from its prefix says where it looked and how to point it at the assets.
cp "$PREFIX/bin/selva" "$WORK/elsewhere/selva"
env -u SELVA_ASSETS "$WORK/elsewhere/selva" --headless --seconds 1 --data-dir "$WORK/data2" >"$WORK/lost.log" 2>&1
[ $? -eq 1 ] || fail "a game without assets should end with status 1"
grep -q "SELVA_ASSETS" "$WORK/lost.log" || { cat "$WORK/lost.log"; fail "the message does not name SELVA_ASSETS"; }
grep -q "$PREFIX/share/selva\|$WORK/share/selva" "$WORK/lost.log" || { cat "$WORK/lost.log"; fail "the message does not say where it looked"; }

# No warm-up: the run only shows the installed simulator starts, and a sanitizer build plays slowly.
"$PREFIX/bin/selva-sim" --spins 1000 --warmup 0 >"$WORK/sim.log" 2>&1 || { cat "$WORK/sim.log"; fail "the installed simulator did not run"; }

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$PREFIX/share/applications/$APP.desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate is not installed: the launcher entry was not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$PREFIX/share/metainfo/$APP.metainfo.xml" || fail "appstreamcli validate"
else
    echo "appstreamcli is not installed: the metainfo was not validated"
fi
echo "install test passed"
