#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when any test in CTest's JUnit reports was skipped or did not run, naming each with
# the reason it gave. ./setup.sh test installs every tool the tests use, so after it a
# skipped test is a fault, not a missing package.
#   tests/support/no-skipped-tests.sh REPORT.xml...
set -euo pipefail
skipped=0
for report in "$@"; do
    if [ ! -s "$report" ]; then
        echo "no test report $report" >&2
        exit 1
    fi
    while IFS= read -r line; do
        echo "$report: $line" >&2
        skipped=$((skipped + 1))
    done < <(awk '
        /<testcase / && /status="(notrun|disabled)"/ { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7); want = 1; reason = ""; next }
        want && /SKIP: / { reason = substr($0, index($0, "SKIP: ") + 6) }
        want && /<\/testcase>/ { print name " was skipped" (reason ? ": " reason : ""); want = 0 }
    ' "$report")
done
if ((skipped)); then
    echo "$skipped tests were skipped; ./setup.sh test should have installed what they need" >&2
    exit 1
fi
