#!/usr/bin/env bash
# The game in a real X window with real key events: its idle and running
# screenshots must show what a player should see.
# usage: real-window-test.sh GAME CHECKER OUTPUT_DIR SCALE
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needXDisplay
game=$1 checker=$2 out=$3 scale=$4
rm -f "$out"/*.png
"$(dirname "$0")/../../tools/window-screenshots.sh" "$game" "$out" "$scale"
"$checker" "$out/idle.png" idle
"$checker" "$out/running.png" running
