#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The part of wayland-game-test.sh that runs on GNOME's compositor as the test's user, inside
# its D-Bus session: PipeWire, which mutter's screen cast needs, in a session of its own,
# mutter on its headless backend with XWayland, then the game. Asked for Wayland, or with no X server to reach, it
# must open natively on Wayland; left to choose, as on a GNOME desktop, it runs through
# XWayland, and whole_game.py plays it.
# usage: mutter-session.sh WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
work=$1
name="Anne Bonny"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; stopPipeWireServer' EXIT

startPipeWireServer || exit 1
startMutter "$work" || exit 1
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland
echo "mutter's displays: $(tr '\n' ' ' <"$work/displays")"

# With the settings and the game's arguments given, the game opens its window through
# xdg-shell; then it is ended.
# usage: opensOnWayland WHAT [SETTING...] [-- ARGUMENT...]
opensOnWayland() {
    local what=$1 log="$work/game-wayland.log" settings=()
    shift
    while (($#)) && [ "$1" != -- ]; do settings+=("$1"); shift; done
    (($#)) && shift
    startGame "$log" env "${settings[@]}" WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
        "$work/game/bin/brelmoor" "$@"
    waitFor 20 "" waylandWindow "$log" || true
    if ! grep -q 'xdg_surface@[0-9]*\.ack_configure' "$log"; then
        echo "FAIL: $what, no Wayland window; the game said:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "$what: a native Wayland window, app id org.brelmoor.Brelmoor"
    stopGame "$game_pid"
}

# waylandWindow LOG: the game's protocol log shows its window with the game's app id, configured.
waylandWindow() {
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org\.brelmoor\.Brelmoor")' "$1" &&
        grep -q 'xdg_surface@[0-9]*\.ack_configure' "$1"
}
opensOnWayland "asked for with QT_QPA_PLATFORM=wayland" QT_QPA_PLATFORM=wayland
opensOnWayland "asked for with -platform wayland" -- -platform wayland
opensOnWayland "with no X server behind DISPLAY" DISPLAY=:58123

# Forced to Wayland, where Qt would draw its own title bar: the test that runs on weston checks
# each window's own bar, and that a click where Qt's bar has its maximize button brings no
# configure or buffer larger than the window, with every configure and buffer logged.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
    "$work/game/bin/WestonMaximizeTest" >"$work/maximize-native.log" 2>&1 || {
    echo "FAIL: the title bars on native Wayland; the test said:" >&2
    grep -v '^\[' "$work/maximize-native.log" >&2
    exit 1
}
grep -E '^(PASS|QINFO)' "$work/maximize-native.log"

# The session's name does not decide: where only XDG_SESSION_DESKTOP names it, as Ubuntu's
# does, the game still runs through XWayland, since mutter draws no Wayland title bars.
log="$work/game-ubuntu.log"
startGame "$log" env -u XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP=ubuntu WAYLAND_DEBUG=client \
    SDL_AUDIODRIVER=dummy "$work/game/bin/brelmoor"
if ! waitForWindow 20 || grep -q 'xdg_toplevel' "$log"; then
    echo "FAIL: named ubuntu alone, the game did not run through XWayland; it said:" >&2
    cat "$log" >&2
    exit 1
fi
echo "named ubuntu alone: through XWayland"
stopGame "$game_pid"

# GNOME's dark style, set as GNOME's settings set it: through XWayland the game follows it.
gsettings set org.gnome.desktop.interface color-scheme prefer-dark
gsettings set org.gnome.desktop.interface gtk-theme Adwaita-dark
SDL_AUDIODRIVER=dummy startGame "$work/game-dark.log" "$work/game/bin/brelmoor"
/usr/bin/python3 "$(dirname "$0")/whole_game.py" --mutter-dark "$work"
stopGame "$game_pid"
gsettings reset org.gnome.desktop.interface color-scheme
gsettings reset org.gnome.desktop.interface gtk-theme

# Left to choose, as every GNOME desktop starts it. The protocol log must stay empty.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
    startGame "$work/game.log" "$work/game/bin/brelmoor"

/usr/bin/python3 "$(dirname "$0")/whole_game.py" --mutter "$work" "$name" "1 0/4 and 4 out of 4 -- $name"

expectCleanEnd "$game_pid" "$work/game.log"
if grep -q 'xdg_toplevel' "$work/game.log"; then
    echo "FAIL: on GNOME the game ran on Wayland, not through XWayland" >&2
    exit 1
fi
