#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the command in a real X session of its own (startXDisplay of testlib.sh: Xvfb with
# openbox), which ends with it, and exits with its status.
#   tests/support/x-display.sh COMMAND [ARGUMENT...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
startXDisplay "$work"
"$@"
