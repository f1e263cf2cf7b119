#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One whole real-time game of the real program in a real X window (Xvfb with openbox):
# whole_game.py plays it with real key events, reads the high-score list through the
# accessibility bus, takes a screenshot of the list, and ends with the main window's close box
# (Alt+F4 to openbox), after which the program must end by itself with status 0 and nothing
# from a sanitizer in its log.
# Runs inside its own D-Bus session: dbus-run-session -- whole-game-test.sh GAME OUTPUT_DIR
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needXDisplay
needTool python3 python3-gi
needTool dbus-run-session dbus
# The game is read over the accessibility bus of a D-Bus session of the test's own.
if [ -z "${BRELMOOR_TEST_SESSION:-}" ]; then
    BRELMOOR_TEST_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
game=$1 out=$2
here=$(dirname "$0")
name="Anne Bonny"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

startXDisplay "$work"

# Qt registers on the accessibility bus only when told to, as no desktop asks it here.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SDL_AUDIODRIVER=dummy startGame "$out/game.log" "$game"

/usr/bin/python3 -B "$here/whole_game.py" "$out" "$name" "1 0/4 and 4 out of 4 -- $name"

expectCleanEnd "$game_pid" "$out/game.log"
