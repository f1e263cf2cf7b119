#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One whole real-time game of the real program in a real X window (Xvfb with openbox, or
# with KDE's kwin_x11): whole_game.py plays it with real key events, reads the high-score list
# through the accessibility bus, takes a screenshot of the list, and ends with the main
# window's close box (Alt+F4 to the window manager), after which the program must end by
# itself with status 0 and nothing from a sanitizer in its log. Under kwin, every window it
# shows, the name prompt among them, is asked to maximize as a Plasma desktop asks.
# Runs inside its own D-Bus session.
# usage: whole-game-test.sh GAME OUTPUT_DIR [openbox | kwin]
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
manager=${3:-openbox}
needXDisplay "$manager"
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
trap 'kill "${pids[@]}" 2>/dev/null || true; cp "$work"/*.log "$out/" 2>/dev/null || true
      rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

startXDisplay "$work" "$manager"

# Qt registers on the accessibility bus only when told to, as no desktop asks it here.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SDL_AUDIODRIVER=dummy startGame "$out/game.log" "$game"

platform=()
[ "$manager" = openbox ] || platform=(--kwin)
/usr/bin/python3 -B "$here/whole_game.py" "${platform[@]}" "$out" "$name" \
    "1 0/4 and 4 out of 4 -- $name"

expectCleanEnd "$game_pid" "$out/game.log"
