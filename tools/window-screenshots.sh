#!/usr/bin/env bash
# Starts the game in a real X window (Xvfb with openbox), takes a screenshot of
# the idle window, presses F2 and a few arrows as real key events, and takes a
# screenshot of the running game.
# usage: tools/window-screenshots.sh GAME OUTPUT_DIR [SCALE]
#   e.g. tools/window-screenshots.sh build/bin/brelmoor docs/screenshots
set -euo pipefail
game=$1 out=$2 scale=${3:-1}
mkdir -p "$out"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

. "$(dirname "$0")/../tests/support/testlib.sh"
startXDisplay "$work"

QT_SCALE_FACTOR=$scale SDL_AUDIODRIVER=dummy startGame "$work/game.log" "$game"
if ! waitForWindow 20; then
    echo "the game showed no window within 20 s; it said:" >&2
    cat "$work/game.log" >&2
    exit 1
fi
xdotool windowactivate --sync "$window"
sleep 1
import -window "$window" "$out/idle.png"

xdotool key --delay 50 F2 Right Right Right Down Down
sleep 0.8
import -window "$window" "$out/running.png"
