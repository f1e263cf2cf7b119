#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A real X session of its own: Xvfb on a free display number, with openbox on it.
#   . tests/support/x-display.sh; startXDisplay WORK_DIR
#       starts both, exports DISPLAY, and adds both processes to the caller's array pids,
#       for its exit trap to end
#   tests/support/x-display.sh COMMAND [ARGUMENT...]
#       runs the command in such a session, which ends with it, and exits with its status
startXDisplay() {
    local work=$1
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ ! -s "$work/display" ]; then
        echo "cannot start Xvfb (is the package xvfb installed?); it said:" >&2
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up well before the first window.
    sleep 0.5
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    work=$(mktemp -d)
    pids=()
    trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
    startXDisplay "$work"
    "$@"
fi
