#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The part of wayland-game-test.sh that runs as the test's user, inside its D-Bus session:
# sway, the game, and whole_game.py, which plays it.
# usage: wayland-session.sh WORK_DIR
set -euo pipefail
work=$1
name="Anne Bonny"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

cat >"$work/sway.config" <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 1024x768
CONFIG
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway --config "$work/sway.config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s | head -n1)
    sway=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*' -type s | head -n1)
    [ -n "$socket" ] && [ -n "$sway" ] && break
    sleep 0.1
done
if [ -z "$socket" ] || [ -z "$sway" ]; then
    echo "FAIL: sway did not start; it said:" >&2
    cat "$work/sway.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY=$(basename "$socket") SWAYSOCK=$sway
unset DISPLAY

# Qt registers on the accessibility bus only when told to, as no desktop asks it here.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 SDL_AUDIODRIVER=dummy \
    "$work/game/bin/brelmoor" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)

/usr/bin/python3 "$work/whole_game.py" --wayland "$work" "$name" "1 0/4 and 4 out of 4 -- $name"

timeout 30 tail --pid="$game_pid" -f /dev/null || { echo "FAIL: the game did not end" >&2; exit 1; }
status=0
wait "$game_pid" || status=$?
if [ "$status" -ne 0 ] || grep -q -E 'Sanitizer|runtime error' "$work/game.log"; then
    echo "FAIL: the game ended with status $status; its log:" >&2
    cat "$work/game.log" >&2
    exit 1
fi
