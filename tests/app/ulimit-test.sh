#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real game on a starved machine, on every sound path: for each limit of the table the
# game is started under it in a real X window (Xvfb with openbox), once on each path: SDL's
# dummy device, a PulseAudio server, PipeWire through its PulseAudio service, and PipeWire
# through SDL's own driver, each server of the test's own with a null sink whose monitor is
# recorded. The game runs as an unprivileged user (the kernel does not hold root to a limit
# on processes): as root, a user of the test's own, made if missing; otherwise the caller.
# It starts a game, opens How to Play and About, and is ended by a click on Exit.
# Under each limit the game either
#   - plays with sound (heard at the server's monitor), saying nothing, or
#   - plays on silently and says why in one line of its own, or
#   - exits with status 1 and exactly one line of its own;
# on the dummy device, where nothing can be heard, it plays saying at most one line of its
# own. Never a signal, never a line that is not the game's own.
#   ulimit-test.sh BUILD_DIR OUTPUT_DIR SUPPRESSIONS
set -euo pipefail
build=$1 out=$2 suppressions=$3
. "$(dirname "$0")/../support/testlib.sh"
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool pulseaudio:pulseaudio \
    pactl:pulseaudio-utils parec:pulseaudio-utils pipewire:pipewire wireplumber:wireplumber \
    pipewire-pulse:pipewire-pulse dbus-daemon:dbus-daemon python3:python3 unshare:util-linux; do
    needTool "${tool%%:*}" "${tool#*:}"
done
user=brelmoor-limits

# Each case: the options of bash's ulimit, as a player's shell would set them.
# Both limits, soft and hard, unless -S says the soft one alone.
cases=(
    "-u 3" "-u 8" "-u 10" "-u 16" "-u 32"
    "-v 200000" "-v 300000" "-v 400000" "-v 600000" "-v 786432" "-v 1000000"
    "-n 8" "-n 9" "-n 12" "-n 16" "-n 32" "-n 48" "-S -n 8"
)
# Each sound path: the server, and SDL's audio driver to it.
paths=("none dummy" "pulseaudio pulseaudio" "pipewire pulseaudio" "pipewire pipewire")

rm -rf "$out"
mkdir -p "$out"
pids=()
work=$(mktemp -d)
chmod 755 "$work"
trap 'kill "${pids[@]}" 2>/dev/null || true; wait; cp -r "$work"/logs/. "$out/" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/logs"
copyGameTree "$build" "$work"
cp "$suppressions" "$work/lsan.supp"
runAs "$user"
as=("${run_as[@]}")
if [ "$(id -u)" -eq 0 ]; then
    chmod -R a+rX "$work"
else
    user=$(id -un)
fi

# The limit on processes counts every task of the user's real UID, not the game's alone.
# In a user namespace of its own the kernel counts the namespace's tasks against the limit
# set inside it, so there the game's limit holds the game alone, whatever else the user
# runs, and all cases run side by side. A chroot refuses user namespaces; there each limit
# on processes is set above what the user already runs, counted just before the game starts,
# and while such a case runs no other game of the test does (a lock, shared by the other
# cases, taken alone by these), nor any other test of the suite (CTest runs this one alone).
if "${as[@]}" unshare --user --map-current-user true 2>/dev/null; then
    isolated=(unshare --user --map-current-user)
    echo "each game runs in a user namespace of its own, which alone its limit on processes counts"
else
    isolated=()
    echo "no user namespaces here: each limit on processes is set above the tasks the user runs"
fi

# Without a namespace of the game's own, every step of the test that starts a process as the
# user holds one lock, open on fd 9 in each path's shell: shared, or alone (takeTurn -x) for
# a case that limits processes.
takeTurn() { [ ${#isolated[@]} -gt 0 ] || flock "$1" 9; }
endTurn() { [ ${#isolated[@]} -gt 0 ] || flock -u 9; }

# countTasks UID: sets running to the number of tasks whose real UID is UID, read by the
# shell itself, as a process started to count them would be counted too.
countTasks() {
    local status line
    running=0
    for status in /proc/[0-9]*/task/[0-9]*/status; do
        { while read -r line; do
            [[ $line == Uid:* ]] || continue
            [[ $line =~ ^Uid:[[:space:]]+$1[[:space:]] ]] && running=$((running + 1))
            break
        done <"$status"; } 2>/dev/null || true
    done
}

# The sanitizers reserve terabytes of address space up front, and their checks open
# descriptors of their own (UBSan's test of whether memory can be read takes a pipe), so
# under them a limit on either tests the sanitizers, not the game.
sanitized=false
[[ $(nm -D "$work/game/bin/brelmoor" 2>/dev/null) == *__asan_init* ]] && sanitized=true

# The servers run as a user of their own under root: the game's user may reach their sockets.
letGameIn() {
    local dir=${pulse_dir:-$pipewire_dir}
    [ "$(id -u)" -eq 0 ] || return 0
    chmod 711 "$dir"
    [ ! -d "$dir/pulse" ] || chmod 711 "$dir/pulse"
    [ ! -S "$dir/pipewire-0" ] || chmod 777 "$dir/pipewire-0"
}

# clickRaised CONTROL: a click on a button of the main window raised over the tool windows.
# The game may be gone by now, and its window with it.
clickRaised() { { xdotool windowactivate --sync "$window" && click "$1"; } 2>/dev/null || true; }

# runPath SERVER DRIVER: every case on one sound path, in an X session and with a server of
# its own; prints a line for each case, and a FAIL line for each fault.
runPath() {
    # Not local: the lane's exit trap stops its server.
    server=$1
    local driver=$2 name=${1}_$2 limit
    local lane=$work/$name
    mkdir -p "$lane"
    mkdir -m 700 "$lane/runtime" "$lane/home"
    [ "$(id -u)" -ne 0 ] || chown "$user:" "$lane/runtime" "$lane/home"
    pids=()
    trap 'kill "${pids[@]}" 2>/dev/null || true; [ "$server" = none ] || stopServer' EXIT
    trap 'exit 143' TERM
    exec 9>"$work/processes.lock"
    takeTurn -s
    startXDisplay "$lane"
    if [ "$server" != none ]; then
        useSoundServer "$server"
        startServer >/dev/null
        letGameIn
    fi
    endTurn
    for limit in "${cases[@]}"; do
        if $sanitized && [[ $limit == *-[vn]* ]]; then
            echo "$name, ulimit $limit: skipped under the sanitizers"
            continue
        fi
        runCase "$name" "$server" "$driver" "$limit" "$lane"
    done
}

# runCase NAME SERVER DRIVER LIMIT LANE: the game under one limit on one path.
runCase() {
    local name=$1 server=$2 driver=$3 limit=$4 lane=$5
    local log=$work/logs/$name${4// /}.log recording=$lane/recording.raw
    local faults=() applied=$limit asan_options=${ASAN_OPTIONS:-}
    recorder=
    if [[ $limit == *-u* ]]; then takeTurn -x; else takeTurn -s; fi
    [ "$server" = none ] || recordMonitor "$recording"
    if [ ${#isolated[@]} -eq 0 ] && [[ $limit == *-u* ]]; then
        local running
        # And the test's own watching for the window while the game starts, when it runs as
        # the user too: up to three tasks (a subshell, xdotool and head).
        local watching=0
        [ "$(id -u)" -eq 0 ] || watching=3
        countTasks "$(id -u "$user")"
        applied="${limit% *} $((${limit##* } + running + watching))"
        # Such a limit is only as exact as the count: it also holds what the test and its
        # servers start meanwhile. A game that opened its window under it could then not
        # start the thread of the sanitizers' leak check at its end, which says so in lines
        # of its own; that check has every other test, and here the game's own lines count.
        ! $sanitized || asan_options+=":detect_leaks=0"
    fi
    startGame "$log" env -i PATH=/usr/bin:/bin HOME="$lane/home" XDG_RUNTIME_DIR="$lane/runtime" \
        DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER="$driver" \
        ${PULSE_SERVER:+PULSE_SERVER="$PULSE_SERVER"} \
        ${PIPEWIRE_REMOTE:+PIPEWIRE_REMOTE="$PIPEWIRE_REMOTE"} \
        ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+suppressions=$work/lsan.supp:print_suppressions=0}" \
        "${as[@]}" "${isolated[@]}" bash -c 'ulimit '"$applied"' && exec "$0"' \
        "$work/game/bin/brelmoor" </dev/null 9>&-
    local game=$game_pid
    # The window, or the game's end without one.
    if waitForWindow 60; then
        # A game's start: the music's SoundFont loads, the worker plays; then the tool
        # windows, How to Play with its own music, and About; then Exit, by the buttons'
        # centres.
        { xdotool windowactivate --sync "$window" && xdotool key --window "$window" F2; } \
            2>/dev/null || true
        sleep 1.5
        clickRaised Command4 # How to Play
        sleep 0.7
        clickRaised Command2 # About
        sleep 0.5
        clickRaised Command1 # Exit
    fi
    if ! waitForEnd "$game" 20; then
        faults+=("the game was still running 20 s after a click on Exit")
        kill -9 "$game" 2>/dev/null || true
    fi
    local status=0 heard=0
    wait "$game" || status=$?
    if [ -n "$recorder" ]; then
        kill -INT "$recorder" 2>/dev/null || true
        wait "$recorder" || true
        heard=$(tenthsHeard "$recording")
    fi
    local lines foreign
    lines=$(wc -l <"$log")
    foreign=$(grep -c -v '^brelmoor: ' "$log" || true)
    if [ -n "$window" ]; then
        echo "$name, ulimit $applied: the window opened; status $status, $lines lines, sound in $heard tenths of a second"
        [ "$status" -eq 0 ] || faults+=("the game ended with status $status after a click on Exit")
        if [ "$server" = none ]; then
            [ "$lines" -le 1 ] || faults+=("the game said $lines lines, not at most one")
        elif ! { [ "$heard" -ge 10 ] && [ "$lines" -eq 0 ]; } && [ "$lines" -ne 1 ]; then
            faults+=("the game played neither with sound and no line nor silently with one line")
        fi
    else
        echo "$name, ulimit $applied: no window; status $status, $lines lines"
        [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] ||
            faults+=("without a window the game ended with status $status and $lines lines, not 1 and 1")
    fi
    [ "$status" -le 128 ] || faults+=("the game was ended by signal $((status - 128))")
    [ "$foreign" -eq 0 ] || faults+=("$foreign lines on stderr that are not the game's own")
    local fault
    for fault in "${faults[@]}"; do printf 'FAIL: %s, ulimit %s: %s\n' "$name" "$applied" "$fault"; done
    [ ${#faults[@]} -eq 0 ] || sed 's/^/    /' "$log"
    endTurn
}

lanes=()
for path in "${paths[@]}"; do
    # shellcheck disable=SC2086 # the path's two words
    (runPath $path) >"$work/${path/ /_}.out" 2>&1 &
    lanes+=($!)
    pids+=($!)
done
failures=0
for i in "${!paths[@]}"; do
    report=$work/${paths[i]/ /_}.out
    status=0
    wait "${lanes[i]}" || status=$?
    cat "$report"
    failures=$((failures + $(grep -c '^FAIL: ' "$report" || true)))
    if [ "$status" -ne 0 ]; then
        echo "FAIL: ${paths[i]/ /_}: the path ended early, with status $status"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
