#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ file of the checkout differs from what clang-format makes of it under the
# project's .clang-format, and shows each difference as a diff, so a change's diff holds its
# meaning alone. clang-format -i FILE mends one.
#   tests/support/format-check.sh
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
command -v clang-format >/dev/null || { echo "format-check: clang-format is missing; install the Debian package clang-format" >&2; exit 1; }
differ=0
while IFS= read -r -d '' file; do
    if ! clang-format --style=file "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" -; then
        differ=$((differ + 1))
    fi
done < <(git ls-files -z '*.cpp' '*.h')
if ((differ)); then
    echo "format-check: $differ C++ files differ from clang-format's layout (above); clang-format -i FILE mends each" >&2
    exit 1
fi
echo "format-check: every C++ file is as clang-format lays it out"
