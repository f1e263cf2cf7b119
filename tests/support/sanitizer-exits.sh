#!/usr/bin/env bash
# Starts and ends the game of the sanitizer build many times, a few real X sessions (Xvfb
# with openbox) side by side, and counts the exits whose leak check or other sanitizer
# check said anything. Each start waits for the window, starts a game with F2 or not, waits
# three to six seconds and clicks Exit, as a player would. Sooner, the sound output may still
# be loading, and an Exit that does not wait on sound leaves without the leak check. The
# suppressions that matched are printed, so a suppressed leak shows too. WHOLE_STACKS=1
# gives every report its whole stack (fast_unwind_on_malloc=0), but slows the sanitizers so
# much that the sound's close often outlasts what Exit waits for, and those exits skip the
# check. Runs that ended otherwise than by Exit (the click lost under load) are counted apart.
#   [WHOLE_STACKS=1] tests/support/sanitizer-exits.sh GAME RUNS [SESSIONS] [LOG_DIR]
#   e.g. tests/support/sanitizer-exits.sh build-asan/bin/brelmoor 500 5
set -uo pipefail
game=$(realpath "$1") runs=$2 sessions=${3:-4}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/testlib.sh"
out=${4:-$(mktemp -d)}
mkdir -p "$out"

session() {
    local work=$1 count=$2 pids=()
    trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
    mkdir -p -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy
    export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1${WHOLE_STACKS:+:fast_unwind_on_malloc=0}
    export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    startXDisplay "$work"
    for i in $(seq "$count"); do
        local log=$work/run-$i.log ended=no
        startGame "$log" "$game"
        waitForWindow 60 || true
        [ $((RANDOM % 2)) = 0 ] && xdotool key --window "$window" F2 2>/dev/null
        sleep "$((3 + RANDOM % 3)).$((RANDOM % 10))"
        for _ in 1 2 3 4; do
            click Command1 2>/dev/null # Exit
            waitForEnd "$game_pid" 5 && { ended=yes; break; }
        done
        [ "$ended" = yes ] || kill -9 "$game_pid"
        local status=0
        wait "$game_pid" || status=$?
        echo "$ended $status $(wc -l <"$log")" >>"$work/runs"
        [ "$status" -eq 0 ] && [ ! -s "$log" ] && rm "$log"
    done
}

for s in $(seq "$sessions"); do
    session "$out/session-$s" $(((runs + sessions - s) / sessions)) &
done
wait
exits=$(cat "$out"/session-*/runs | grep -c '^yes')
reports=$(cat "$out"/session-*/runs | awk '$1 == "yes" && ($2 != 0 || $3 != 0)' | wc -l)
echo "$exits exits by Exit, $reports of them with a sanitizer's report or another line;" \
    "$((runs - exits)) runs ended otherwise; logs of those with output in $out"
[ "$reports" -eq 0 ]
