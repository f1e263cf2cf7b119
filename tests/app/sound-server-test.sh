#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Games of the real program through a real sound server of the test's own, PulseAudio or
# PipeWire, with a null sink whose monitor is recorded:
#   1. at rest, before any game, the game holds no stream at the server;
#   2. a game start is heard, and its stream shows as the game, with its icon and the
#      media role "game" (on SDL's own PipeWire driver the effect's stream is beside it);
#   3. within 3 s of the game's end the streams are gone;
#   4. nothing has been warned so far;
#   5. the server is killed during a game and started again: the game says so in one line
#      and plays on, and the next game start is heard again;
#   6. PulseAudio's server stops answering for a while: the game says so in one line, and
#      the music is heard again once the server answers;
#   7. the game ends with status 0.
#   sound-server-test.sh pulseaudio|pipewire GAME SCRATCH_DIR [SDL_AUDIODRIVER]
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
server=$1 game=$2 work=$3 driver=${4:-pulseaudio}
needTool "$server" "$server"
[ "$server" = pulseaudio ] || { needTool wireplumber wireplumber; needTool pipewire-pulse pipewire-pulse; needTool dbus-daemon dbus-daemon; }
needXDisplay
needTool pactl pulseaudio-utils
needTool parec pulseaudio-utils
needTool python3 python3
rm -rf "$work"
mkdir -p "$work"
pids=()
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:

useSoundServer "$server" || exit 2
trap 'kill "${pids[@]}" 2>/dev/null || true; stopServer' EXIT
startXDisplay "$work"
startServer

# expectHeard FILE WHEN: stops the recorder and fails unless its recording FILE holds a
# second of sound; WHEN ends the lines it prints.
expectHeard() {
    kill -INT "$recorder" 2>/dev/null || true
    wait "$recorder" || true
    local heard
    heard=$(tenthsHeard "$1")
    echo "the server's monitor heard sound in $heard tenths of a second $2"
    [ "$heard" -ge 10 ] || fail "no music was heard $2"
}

streams() { pactl list short sink-inputs | wc -l; }

# property NAME: the value of the property of the one stream, as pactl shows it.
property() {
    pactl list sink-inputs | sed -n "s/^[[:space:]]*$1 = \"\(.*\)\"\$/\1/p" | head -n1
}

recordMonitor "$work/first.raw"
SDL_AUDIODRIVER=$driver startGame "$work/game.log" "$game"
waitForWindow 20 || { echo "FAIL: no window within 20 s; the game said:" >&2; cat "$work/game.log" >&2; exit 1; }
xdotool windowactivate --sync "$window"
key() { xdotool key --window "$window" "$@"; }
sleep 1
[ "$(streams)" -eq 0 ] || fail "a stream is open at the server before any game: $(pactl list short sink-inputs)"

# The music's stream, which the cry plays on too with SDL's own PipeWire driver.
during=1
key F2
sleep 1.5
key space
sleep 0.5
[ "$(streams)" -eq "$during" ] || fail "$(streams) streams at the server during a game, not $during"
for expected in "application.name=Brelmoor" "application.icon_name=org.brelmoor.Brelmoor" \
    "media.role=game"; do
    name=${expected%%=*} value=${expected#*=}
    got=$(property "$name")
    [ "$got" = "$value" ] || fail "the stream's $name is \"$got\", not \"$value\""
done
key F2
sleep 3
[ "$(streams)" -eq 0 ] || fail "the stream is still open 3 s after the game's end"
if [ -s "$work/game.log" ]; then
    fail "the game warned before the server went away:"
    cat "$work/game.log" >&2
fi
expectHeard "$work/first.raw" "in the first game"

key F2
sleep 1
killServer
sleep 1.5
startServer
recordMonitor "$work/second.raw"
sleep 0.5
key F2
sleep 0.3
key F2
# A server just started holds up its streams for a second or so.
sleep 3
expectHeard "$work/second.raw" "after the server came back"

# A server that stops answering: the game says so, and the music goes on once the server
# answers again. On PulseAudio's own server: SDL's PipeWire driver tells no stop from a
# loss, and a PipeWire session stopped and continued here did not serve its PulseAudio
# clients again within seconds, the recorder's neither.
stopped=0
if [ "$server" = pulseaudio ]; then
    stopped=1
    serverProcesses=$(serverPids)
    kill -STOP $serverProcesses
    sleep 3.5
    kill -CONT $serverProcesses
    recordMonitor "$work/third.raw"
    sleep 2
    expectHeard "$work/third.raw" "after the server answered again"
fi

# xdotool fails when the window has gone before it has let go of the modifiers.
key --clearmodifiers alt+F4 || true
status=0
waitForEnd "$game_pid" 10 || { echo "FAIL: the game did not end" >&2; exit 1; }
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || fail "the game ended with status $status"
lines=$(wc -l <"$work/game.log")
if [ "$lines" -ne $((1 + stopped)) ] ||
    ! grep -q '^brelmoor: sound: the sound server went away' "$work/game.log" ||
    { [ "$stopped" -eq 1 ] && ! grep -q '^brelmoor: sound: the sound server stopped answering' "$work/game.log"; }; then
    fail "the game did not say in one line each that the server went away and stopped answering; it said:"
    cat "$work/game.log" >&2
fi
[ "$failures" -eq 0 ] || cat "$work/game.log" >&2
exit $((failures > 0))
