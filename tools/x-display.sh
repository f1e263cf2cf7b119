# SPDX-License-Identifier: MIT
# Sourced by the scripts that need a real X display of their own.
# startXDisplay WORK_DIR starts Xvfb on a free display number and openbox on it, exports
# DISPLAY, and adds both processes to the caller's array pids, for its exit trap to end.
startXDisplay() {
    local work=$1
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    sleep 0.5
}
