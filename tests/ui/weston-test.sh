#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a window test on weston's headless backend, a real Wayland compositor that leaves the
# window's decorations to the client, in a runtime folder of its own.
# usage: weston-test.sh TEST [ARGUMENTS...]
set -euo pipefail
. "$(dirname "$0")/../support/need-tool.sh"
needTool weston weston
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
weston --backend=headless-backend.so --socket=wayland-test --width=1024 --height=768 \
    --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break; sleep 0.1; done
if [ ! -S "$XDG_RUNTIME_DIR/wayland-test" ]; then
    echo "FAIL: weston did not start; it said:" >&2
    cat "$work/weston.log" >&2
    exit 1
fi
unset DISPLAY
# Under the sanitizers: the leaks Qt's Wayland plugin leaves in system libraries are only
# recognised with whole stacks (see tests/lsan.supp).
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0; fi
WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland "$@"
