#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Exit never waits on sound: the installed game in a real X window (Xvfb with openbox),
# first with named pipes in place of two of its sound files, ended with a click on Exit,
# then with an audio device whose opening never returns, ended with the close box. Each
# time the process must end by itself at once with status 0; the named pipes get one
# warning line each, naming the file.
#   exit-test.sh CMAKE BUILD_DIR SCRATCH_DIR
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needXDisplay
needTool file file
cmake=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
"$cmake" --install "$build" --prefix "$work/tree" >/dev/null
game=$work/tree/bin/brelmoor
sounds=$work/tree/share/brelmoor/sounds
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

startXDisplay "$work"

# startWindow LOG: starts the game in the background and activates its window.
startWindow() {
    startGame "$1" "$game"
    waitForWindow 20 || { echo "FAIL: no window within 20 s; the game said:" >&2; cat "$1" >&2; exit 1; }
    xdotool windowactivate --sync "$window"
}

# endsBy WHAT: waits for the game to end after WHAT, and prints how long it took.
endsBy() {
    local started=$1 status=0
    if ! waitForEnd "$game_pid" 5; then
        fail "the game was still running 5 s after $2"
        kill -9 "$game_pid"
        return
    fi
    wait "$game_pid" || status=$?
    printf '%s: the process ended %d ms after it\n' "$2" $((($(date +%s%N) - started) / 1000000))
    [ "$status" -eq 0 ] || fail "the game ended with status $status after $2"
}

rm "$sounds/Arg.wav" "$sounds/pirate.mid"
mkfifo "$sounds/Arg.wav" "$sounds/pirate.mid"
SDL_AUDIODRIVER=dummy startWindow "$work/pipes.log"
xdotool key --window "$window" F2 space
click Command4 # How to Play
sleep 1
xdotool windowactivate --sync "$window"
started=$(date +%s%N)
click Command1 # Exit
endsBy "$started" "Exit with named pipes as sound files"
for name in Arg.wav pirate.mid; do
    count=$(grep -c "\"$sounds/$name\": it is a named pipe, not a regular file" "$work/pipes.log" || true)
    [ "$count" -eq 1 ] || fail "$count warnings about the named pipe $name"
done
lines=$(wc -l <"$work/pipes.log")
[ "$lines" -eq 2 ] || fail "$lines lines on stderr, not one for each named pipe"
[ "$failures" -eq 0 ] || cat "$work/pipes.log" >&2

# SDL's disk driver opens its file for writing, which for a named pipe without a reader
# never returns: once a game starts its music, the sound thread is stuck in the system
# call for good.
mkfifo "$work/device"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/device startWindow "$work/stuck.log"
sleep 1
xdotool key --window "$window" F2
sleep 1
started=$(date +%s%N)
xdotool key --window "$window" --clearmodifiers alt+F4
endsBy "$started" "the close box with the sound stuck opening its device"

exit $((failures > 0))
