#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One game start of the real program through a real sound server: a PulseAudio daemon of
# the test's own with a null sink, whose monitor is recorded. The game music must be heard
# there, and the game must warn about nothing and end with status 0.
#   sound-server-test.sh GAME SCRATCH_DIR
set -euo pipefail
. "$(dirname "$0")/../support/need-tool.sh"
needTool Xvfb xvfb
needTool openbox openbox
needTool xdotool xdotool
needTool pulseaudio pulseaudio
needTool pactl pulseaudio-utils
needTool parec pulseaudio-utils
needTool python3 python3
game=$1 work=$2
here=$(dirname "$0")
rm -rf "$work"
mkdir -p "$work"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; stopPulseServer' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:

. "$here/../../tools/x-display.sh"
. "$here/../../tools/pulse-server.sh"
startXDisplay "$work"
startPulseServer

parec --device=out.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/out.raw" &
recorder=$!
pids+=("$recorder")
SDL_AUDIODRIVER=pulseaudio "$game" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Brelmoor v1\.0$' | head -n1)
xdotool windowactivate --sync "$window"
xdotool key --window "$window" F2
sleep 1.5
xdotool key --window "$window" space
sleep 1.5
xdotool key --window "$window" --clearmodifiers alt+F4
status=0
timeout 10 tail -s 0.01 --pid="$game_pid" -f /dev/null || { echo "FAIL: the game did not end" >&2; exit 1; }
wait "$game_pid" || status=$?
kill "$recorder"

failures=0
if [ "$status" -ne 0 ] || [ -s "$work/game.log" ]; then
    echo "FAIL: the game ended with status $status and said:" >&2
    cat "$work/game.log" >&2
    failures=1
fi
# The music from F2 on: at least a second of it.
heard=$(python3 - "$work/out.raw" <<'PY'
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
tenth = 4410
print(sum(max(map(abs, samples[i:i + tenth])) > 300 for i in range(0, len(samples) - tenth, tenth)))
PY
)
echo "the server's monitor heard sound in $heard tenths of a second"
if [ "$heard" -lt 10 ]; then
    echo "FAIL: the server's monitor did not hear the music" >&2
    failures=1
fi
exit "$failures"
