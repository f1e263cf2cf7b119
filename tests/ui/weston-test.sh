#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a window test on weston's headless backend, a real Wayland compositor that leaves the
# window's decorations to the client, in a runtime folder of its own.
# usage: weston-test.sh TEST [ARGUMENTS...]
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needTool weston weston
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
startWeston "$work" || exit 1
# Under the sanitizers: the leaks Qt's Wayland plugin leaves in system libraries are only
# recognised with whole stacks (see tests/lsan.supp).
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0; fi
QT_QPA_PLATFORM=wayland "$@"
