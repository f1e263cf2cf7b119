#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game at rest beside a bare Qt window of its size, in one run, in a real X session
# (Xvfb with openbox) through a real PulseAudio server of its own:
#   - the time from F2 to the game's new stream at the server, after a rest, over 10 starts;
#   - after a game of 2 s and 3 s of quiet, CPU seconds per wall second and wake-ups (the
#     context switches of all threads) per second over 20 s, of the game and of the bare
#     window, and the streams the server holds meanwhile.
#   bench/at-rest.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(dirname "$0")
work=$(mktemp -d /tmp/brelmoor-at-rest.XXXXXX)
pids=()
. "$here/../tools/x-display.sh"
. "$here/../tools/pulse-server.sh"
trap 'kill "${pids[@]}" 2>/dev/null || true; stopPulseServer; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=pulseaudio
startXDisplay "$work"
startPulseServer

# cpuTicks PID: user and system clock ticks of the whole process.
cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# switches PID: context switches of all its threads.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n}'
}

"$build/bin/brelmoor" >"$work/game.log" 2>&1 &
game=$!
pids+=("$game")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Brelmoor v1\.0$' | head -n1)
xdotool windowactivate --sync "$window"
"$build/bin/bare_reference" --idle 120000 >/dev/null 2>&1 &
bare=$!
pids+=("$bare")
sleep 2

# F2 to the stream, each start after the rest that follows a stop.
delays=()
for _ in $(seq 10); do
    pactl subscribe >"$work/events" 2>/dev/null &
    subscriber=$!
    sleep 0.2
    sent=$(date +%s%N)
    xdotool key --window "$window" F2
    arrived=
    for _ in $(seq 500); do
        grep -q "'new' on sink-input" "$work/events" && arrived=$(date +%s%N) && break
        sleep 0.001
    done
    kill "$subscriber"
    wait "$subscriber" 2>/dev/null || true
    # A stream that never closed is never new.
    [ -n "$arrived" ] && delays+=("$(((arrived - sent) / 100000))")
    sleep 0.5
    xdotool key --window "$window" F2
    sleep 2.5
done
printf 'F2 to the stream at the server after a rest, ms, of %d new streams in 10 starts:' "${#delays[@]}"
for d in "${delays[@]}"; do printf ' %d.%d' $((d / 10)) $((d % 10)); done
echo

xdotool key --window "$window" F2
sleep 2
xdotool key --window "$window" F2
sleep 3
seconds=20
hz=$(getconf CLK_TCK)
game_cpu=$(cpuTicks "$game") bare_cpu=$(cpuTicks "$bare")
game_switches=$(switches "$game") bare_switches=$(switches "$bare")
sleep "$seconds"
game_cpu=$(($(cpuTicks "$game") - game_cpu)) bare_cpu=$(($(cpuTicks "$bare") - bare_cpu))
game_switches=$(($(switches "$game") - game_switches))
bare_switches=$(($(switches "$bare") - bare_switches))
streams=$(pactl list short sink-inputs | wc -l)
awk -v gc="$game_cpu" -v bc="$bare_cpu" -v gs="$game_switches" -v bs="$bare_switches" \
    -v s="$seconds" -v hz="$hz" -v streams="$streams" 'BEGIN {
    printf "at rest over %d s: game %.4f CPU s per wall s, %.1f wake-ups a second; ", s, gc / hz / s, gs / s
    printf "bare window %.4f, %.1f; streams at the server %d\n", bc / hz / s, bs / s, streams
}'
