#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The part of wayland-game-test.sh that runs as the test's user, inside its D-Bus session:
# sway, the game, and whole_game.py, which plays it.
# usage: wayland-session.sh WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
work=$1
name="Anne Bonny"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

startSway "$work" || exit 1

# Qt registers on the accessibility bus only when told to, as no desktop asks it here.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SDL_AUDIODRIVER=dummy \
    startGame "$work/game.log" "$work/game/bin/brelmoor"

/usr/bin/python3 "$(dirname "$0")/whole_game.py" --wayland "$work" "$name" "1 0/4 and 4 out of 4 -- $name"

expectCleanEnd "$game_pid" "$work/game.log"
