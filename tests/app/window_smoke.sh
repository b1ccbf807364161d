#!/bin/sh
# Opens the game in a real window on a virtual X display, waits for the menu, clicks the
# store button with xdotool, checks that the store opened (from the object tree the script
# logs) and that the screenshot the game took is not blank.
# Exit 77 (skipped) when Xvfb or xdotool is not installed.
set -u
GAME="$1"
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

WORK=$(mktemp -d)
trap 'kill "$GAME_PID" "$XVFB_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
# Xvfb picks a free display itself and writes its number to the file once it is ready.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
if [ ! -s "$WORK/display" ]; then
    echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1
fi
export DISPLAY=":$(cat "$WORK/display")"

printf '2.5 screenshot %s\n2.5 tree\n3 quit\n' "$WORK/window.png" > "$WORK/script.txt"
# In the sanitizer build, the X11 and D-Bus libraries a real window loads keep a few blocks
# until exit; leak checks belong to the headless tests, which load neither.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$GAME" --data-dir "$WORK/data" --seed 1 --script "$WORK/script.txt" --seconds 20 \
    >"$WORK/game.log" 2>&1 &
GAME_PID=$!

WINDOW=$(timeout 10 xdotool search --sync --name "Selva Slots" | head -n 1)
if [ -z "$WINDOW" ]; then
    echo "no window titled Selva Slots appeared"; cat "$WORK/game.log"; exit 1
fi
sleep 1
# The store button sits at (400, 356) of the 800 x 450 design: (640, 570) in a 1280 x 720 window.
xdotool mousemove --window "$WINDOW" 640 570 click 1
wait "$GAME_PID"
STATUS=$?
if [ "$STATUS" -ne 0 ]; then
    echo "the game ended with status $STATUS"; cat "$WORK/game.log"; exit 1
fi
if ! grep -q 'object tree of "Store":' "$WORK/data/selva.log"; then
    echo "the store did not open after the click on its button"; cat "$WORK/game.log"; exit 1
fi
# The log says which renderer the window draws with, and why.
if ! grep -q 'INFO  renderer: [a-z0-9]*' "$WORK/data/selva.log"; then
    echo "the log does not name the renderer"; cat "$WORK/game.log"; exit 1
fi
if ! grep -q ': StoreScreen' "$WORK/data/selva.log"; then
    echo "the store screen has no StoreScreen"; cat "$WORK/game.log"; exit 1
fi
if [ ! -s "$WORK/window.png" ]; then
    echo "no screenshot was written"; cat "$WORK/game.log"; exit 1
fi
SIZE=$(wc -c < "$WORK/window.png")
# A blank 1280 x 720 PNG compresses to a few kilobytes; the menu's picture is far larger.
if [ "$SIZE" -lt 50000 ]; then
    echo "the screenshot looks blank ($SIZE bytes)"; exit 1
fi

# SIGINT in a window saves and quits with status 0, as SIGTERM does.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$GAME" --data-dir "$WORK/data" --seed 1 --seconds 60 \
    >"$WORK/game2.log" 2>&1 &
GAME_PID=$!
if [ -z "$(timeout 10 xdotool search --sync --name "Selva Slots" | head -n 1)" ]; then
    echo "no window for the signal check"; cat "$WORK/game2.log"; exit 1
fi
sleep 0.5
kill -INT "$GAME_PID"
wait "$GAME_PID"
STATUS=$?
if [ "$STATUS" -ne 0 ] || ! grep -q "Interrupted: saving and quitting" "$WORK/data/selva.log"; then
    echo "SIGINT in a window ended with status $STATUS"; cat "$WORK/game2.log"; exit 1
fi
echo "window smoke test passed: screenshot of $SIZE bytes, SIGINT saved and quit"
