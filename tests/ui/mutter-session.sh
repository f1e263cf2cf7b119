#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The part of wayland-game-test.sh that runs on GNOME's compositor as the test's user, inside
# its D-Bus session: PipeWire, which mutter's screen cast needs, mutter on its headless
# backend with XWayland, then the game. Asked for Wayland, or with no X server to reach, it
# must open natively on Wayland; left to choose, as on a GNOME desktop, it runs through
# XWayland, and whole_game.py plays it.
# usage: mutter-session.sh WORK_DIR
set -euo pipefail
work=$1
name="Anne Bonny"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

pipewire >"$work/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
wireplumber >"$work/wireplumber.log" 2>&1 &
pids+=($!)
# mutter gives the displays it made to the program it starts, which passes them on. mutter
# ends when that program ends, and the program waits for mutter, so neither outlives the other.
mutter --headless --wayland --virtual-monitor 1024x768 -- \
    sh -c 'env | grep -E "^(DISPLAY|XAUTHORITY|WAYLAND_DISPLAY)=" >"$0.new" && mv "$0.new" "$0"
           exec tail --pid="$PPID" -f /dev/null' "$work/displays" >"$work/mutter.log" 2>&1 &
pids+=($!)
for _ in $(seq 150); do [ -s "$work/displays" ] && break; sleep 0.1; done
if [ ! -s "$work/displays" ]; then
    echo "FAIL: mutter did not start; it said:" >&2
    cat "$work/mutter.log" >&2
    exit 1
fi
set -a
. "$work/displays"
set +a
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland
echo "mutter's displays: $(tr '\n' ' ' <"$work/displays")"

# The game, closed by whole_game.py, must end by itself within 30 s, with status 0 and its
# sanitizers quiet.
ended() {
    local pid=$1 log=$2 status=0
    timeout 30 tail --pid="$pid" -f /dev/null || { echo "FAIL: the game did not end" >&2; exit 1; }
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ] || grep -q -E 'Sanitizer|runtime error' "$log"; then
        echo "FAIL: the game ended with status $status; its log:" >&2
        cat "$log" >&2
        exit 1
    fi
}

# With the settings and the game's arguments given, the game opens its window through
# xdg-shell; then it is ended.
# usage: opensOnWayland WHAT [SETTING...] [-- ARGUMENT...]
opensOnWayland() {
    local what=$1 log="$work/game-wayland.log" settings=()
    shift
    while (($#)) && [ "$1" != -- ]; do settings+=("$1"); shift; done
    (($#)) && shift
    env "${settings[@]}" WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
        "$work/game/bin/brelmoor" "$@" >"$log" 2>&1 &
    local pid=$!
    pids+=($pid)
    for _ in $(seq 200); do
        grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org\.brelmoor\.Brelmoor")' "$log" &&
            grep -q 'xdg_surface@[0-9]*\.ack_configure' "$log" && break
        sleep 0.1
    done
    if ! grep -q 'xdg_surface@[0-9]*\.ack_configure' "$log"; then
        echo "FAIL: $what, no Wayland window; the game said:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "$what: a native Wayland window, app id org.brelmoor.Brelmoor"
    kill -TERM "$pid"
    timeout 30 tail --pid="$pid" -f /dev/null || { echo "FAIL: the game did not end" >&2; exit 1; }
    wait "$pid" 2>/dev/null || true
}
opensOnWayland "asked for with QT_QPA_PLATFORM=wayland" QT_QPA_PLATFORM=wayland
opensOnWayland "asked for with -platform wayland" -- -platform wayland
opensOnWayland "with no X server behind DISPLAY" DISPLAY=:58123

# Forced to Wayland, with Qt's own title bar: its maximize request, for the main window and
# How to Play, as the test that runs on weston makes it, with every configure and buffer logged.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
    "$work/game/bin/WestonMaximizeTest" >"$work/maximize-native.log" 2>&1 || {
    echo "FAIL: a maximize request on native Wayland; the test said:" >&2
    grep -v '^\[' "$work/maximize-native.log" >&2
    exit 1
}
grep -E '^(PASS|QINFO)' "$work/maximize-native.log"

# The session's name does not decide: where only XDG_SESSION_DESKTOP names it, as Ubuntu's
# does, the game still runs through XWayland, since mutter draws no Wayland title bars.
log="$work/game-ubuntu.log"
env -u XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP=ubuntu WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
    "$work/game/bin/brelmoor" >"$log" 2>&1 &
ubuntu_pid=$!
pids+=($ubuntu_pid)
if ! timeout 20 xdotool search --sync --onlyvisible --name '^Brelmoor v1\.0$' >/dev/null ||
    grep -q 'xdg_toplevel' "$log"; then
    echo "FAIL: named ubuntu alone, the game did not run through XWayland; it said:" >&2
    cat "$log" >&2
    exit 1
fi
echo "named ubuntu alone: through XWayland"
kill -TERM "$ubuntu_pid"
timeout 30 tail --pid="$ubuntu_pid" -f /dev/null || { echo "FAIL: the game did not end" >&2; exit 1; }

# GNOME's dark style, set as GNOME's settings set it: through XWayland the game follows it.
gsettings set org.gnome.desktop.interface color-scheme prefer-dark
gsettings set org.gnome.desktop.interface gtk-theme Adwaita-dark
SDL_AUDIODRIVER=dummy "$work/game/bin/brelmoor" >"$work/game-dark.log" 2>&1 &
dark_pid=$!
pids+=($dark_pid)
/usr/bin/python3 "$work/whole_game.py" --mutter-dark "$work"
kill -TERM "$dark_pid"
timeout 30 tail --pid="$dark_pid" -f /dev/null || { echo "FAIL: the game did not end" >&2; exit 1; }
gsettings reset org.gnome.desktop.interface color-scheme
gsettings reset org.gnome.desktop.interface gtk-theme

# Left to choose, as every GNOME desktop starts it. The protocol log must stay empty.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
    "$work/game/bin/brelmoor" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)

/usr/bin/python3 "$work/whole_game.py" --mutter "$work" "$name" "1 0/4 and 4 out of 4 -- $name"

ended "$game_pid" "$work/game.log"
if grep -q 'xdg_toplevel' "$work/game.log"; then
    echo "FAIL: on GNOME the game ran on Wayland, not through XWayland" >&2
    exit 1
fi
