#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real game on a starved machine: for each limit of the table, the game is started
# under it in a real X window (Xvfb with openbox), with the sound on SDL's dummy device, as
# an unprivileged user of its own (the kernel does not hold root to a limit on processes);
# made if missing when run as root. Under each limit the game either opens its window,
# starts a game and ends with status 0 at a click on Exit, saying nothing but its
# own lines; or it exits with status 1 and exactly one line of its own. Never by a signal.
#   ulimit-test.sh BUILD_DIR OUTPUT_DIR SUPPRESSIONS
set -euo pipefail
build=$1 out=$2 suppressions=$3
. "$(dirname "$0")/../support/testlib.sh"
user=brelmoor-limits

# Each case: the options of bash's ulimit, as a player's shell would set them.
# Both limits, soft and hard, unless -S says the soft one alone. The limit on processes
# counts every thread of the user, so nothing else may run as the test's user meanwhile;
# the game alone runs about eight.
cases=(
    "-u 3" "-u 8" "-u 16" "-u 32"
    "-v 200000" "-v 300000" "-v 400000" "-v 600000" "-v 1000000"
    "-n 8" "-n 9" "-n 12" "-n 16" "-n 32" "-S -n 8"
)

rm -rf "$out"
mkdir -p "$out"
pids=()
work=$(mktemp -d)
chmod 755 "$work"
trap 'kill "${pids[@]}" 2>/dev/null || true; cp "$work"/*.log "$out/" 2>/dev/null || true; rm -rf "$work"' EXIT
copyGameTree "$build" "$work"
cp "$suppressions" "$work/lsan.supp"
mkdir -m 700 "$work/runtime" "$work/home"
runAs "$user" "$work/runtime" "$work/home"
chmod -R a+rX "$work"
chmod 700 "$work/runtime" "$work/home"

startXDisplay "$work"

# The sanitizers reserve terabytes of address space up front, and their checks open
# descriptors of their own (UBSan's test of whether memory can be read takes a pipe), so
# under them a limit on either tests the sanitizers, not the game.
sanitized=false
[[ $(nm -D "$work/game/bin/brelmoor" 2>/dev/null) == *__asan_init* ]] && sanitized=true

for limit in "${cases[@]}"; do
    if $sanitized && [[ $limit == *-[vn]* ]]; then
        echo "ulimit $limit: skipped under the sanitizers"
        continue
    fi
    before=$failures
    log=$work/game-${limit// /}.log
    startGame "$log" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+suppressions=$work/lsan.supp:print_suppressions=0}" \
        "${run_as[@]}" bash -c 'ulimit '"$limit"' && exec "$0"' "$work/game/bin/brelmoor" \
        </dev/null
    # The window, or the game's end without one.
    if waitForWindow 60; then
        # A game's start: the music's SoundFont loads, the worker plays. The game may be
        # gone by now, and its window with it.
        { xdotool windowactivate --sync "$window" && xdotool key --window "$window" F2; } \
            2>/dev/null || true
        sleep 1
        click Command1 2>/dev/null || true # Exit
    fi
    if ! waitForEnd "$game_pid" 20; then
        fail "ulimit $limit: the game was still running 20 s after a click on Exit"
        kill -9 "$game_pid"
    fi
    status=0
    wait "$game_pid" || status=$?
    lines=$(wc -l <"$log")
    foreign=$(grep -c -v '^brelmoor: ' "$log" || true)
    if [ -n "$window" ]; then
        echo "ulimit $limit: the window opened; status $status, $lines lines"
        [ "$status" -eq 0 ] || fail "ulimit $limit: the game ended with status $status after a click on Exit"
    else
        echo "ulimit $limit: no window; status $status, $lines lines"
        [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] ||
            fail "ulimit $limit: without a window the game ended with status $status and $lines lines, not 1 and 1"
    fi
    [ "$status" -le 128 ] || fail "ulimit $limit: the game was ended by signal $((status - 128))"
    [ "$foreign" -eq 0 ] || fail "ulimit $limit: $foreign lines on stderr that are not the game's own"
    [ "$failures" -eq "$before" ] || sed 's/^/    /' "$log" >&2
done
exit $((failures > 0))
