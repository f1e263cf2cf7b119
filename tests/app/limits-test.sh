#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game under tight limits of the process, as an unprivileged user (the kernel does not
# hold root to `ulimit -u`), on Qt's offscreen platform: with too few threads for the
# sound's own and with too little address space for the SoundFont, the game plays on
# for the 3 s watched, and the sound says so in one line.
#   limits-test.sh GAME SCRATCH_DIR
set -euo pipefail
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
as=()
if [ "$(id -u)" -eq 0 ]; then
    id brelmoor-limits >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin brelmoor-limits 2>/dev/null ||
        id brelmoor-limits >/dev/null
    as=(runuser -u brelmoor-limits --)
fi
failures=0
# limited NAME ULIMIT_OPTION VALUE EXPECTED_LINE_START
limited() {
    local name=$1 option=$2 value=$3 expected=$4 log=$work/$1.log
    "${as[@]}" env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: \
        XDG_RUNTIME_DIR="$work" bash -c "ulimit $option $value && exec \"\$0\"" "$game" >"$log" 2>&1 &
    local pid=$!
    sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $name: the game ended under ulimit $option $value" >&2
        failures=$((failures + 1))
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Qt's own lines about its threads are not the game's to word.
    local lines
    lines=$(grep '^brelmoor:' "$log" || true)
    if [ "$(printf '%s' "$lines" | grep -c '')" -ne 1 ] || [[ "$lines" != "brelmoor: sound: $expected"* ]]; then
        echo "FAIL: $name: not one line starting \"brelmoor: sound: $expected\"; the game said:" >&2
        cat "$log" >&2
        failures=$((failures + 1))
    else
        echo "$name: $lines"
    fi
}

limited threads -u 1 "cannot start the sound's thread: "
# The game maps about 240 MiB before its SoundFont loads (its libraries, its threads'
# stacks); 260 MB leaves room for the sound output's libraries but too little to spare
# for the SoundFont.
limited address-space -v 260000 "cannot open the SoundFont "
exit $((failures > 0))
