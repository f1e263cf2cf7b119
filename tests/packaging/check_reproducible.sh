#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two ./setup.sh deb runs from two clones of one commit, as two builders would make them: in
# other folders, at other times, with umask 022 and 002, in other time zones and locales,
# and with the checkouts' files dated apart. Their packages must be the same bytes; when
# they are not, diffoscope shows where they differ.
#   check_reproducible.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needTool git git
source=$1 scratch=$2

rm -rf "$scratch"
mkdir -p "$scratch"
commit=$(git -C "$source" rev-parse HEAD)
# Builds one clone: FOLDER UMASK TZ LOCALE FILE_DATE
build() {
    local folder=$scratch/$1
    git clone -q --no-hardlinks "$source" "$folder"
    git -C "$folder" checkout -q --detach "$commit"
    find "$folder" -path "$folder/.git" -prune -o -exec touch -h -d "$5" {} +
    (
        cd "$folder"
        umask "$2"
        TZ=$3 LC_ALL=$4 LANG=$4 ./setup.sh deb >"$scratch/$1.log" 2>&1
    ) || {
        cat "$scratch/$1.log" >&2
        echo "FAIL: ./setup.sh deb in $folder" >&2
        exit 1
    }
    ls "$folder"/build/brelmoor_*.deb
}
first=$(build one 022 UTC C.UTF-8 "2001-02-03 04:05")
second=$(build "the second builder's clone" 002 Pacific/Kiritimati C "2020-06-07 08:09")
sha256sum "$first" "$second"
if ! cmp -s "$first" "$second"; then
    echo "FAIL: the two packages differ" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$first" "$second" 2>&1 | head -200 >&2 || true
    else
        echo "(install the Debian package diffoscope-minimal to see where)" >&2
    fi
    exit 1
fi
