#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The suite on a busy machine: clones the last commit afresh and runs CI's command in it
# RUNS times in a row (3 unless told) while every core also runs a busy loop at nice 10.
# Stops at the first failing run, and ends the busy loops either way.
#   tests/support/busy-machine-test.sh [RUNS]
set -euo pipefail
runs=${1:-3}
source=$(cd "$(dirname "$0")/../.." && pwd)
clone=$(mktemp -d /var/tmp/brelmoor-busy.XXXXXX)
git clone -q "$source" "$clone/src"
git -C "$clone/src" checkout -q --detach "$(git -C "$source" rev-parse HEAD)"

loops=()
stopLoops() { ((${#loops[@]})) && kill "${loops[@]}" 2>/dev/null; wait 2>/dev/null || true; }
trap stopLoops EXIT
for _ in $(seq "$(nproc)"); do
    nice -n 10 bash -c 'while :; do :; done' &
    loops+=($!)
done

cd "$clone/src"
for run in $(seq "$runs"); do
    started=$(date +%s)
    if ! bash .ci/run >"$clone/run-$run.log" 2>&1; then
        tail -n 40 "$clone/run-$run.log"
        echo "run $run of $runs failed after $(($(date +%s) - started)) s; its log: $clone/run-$run.log"
        exit 1
    fi
    echo "run $run of $runs passed in $(($(date +%s) - started)) s"
done
echo "logs in $clone"
