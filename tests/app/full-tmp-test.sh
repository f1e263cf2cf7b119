#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The lines Qt prints while the window system starts are held and then passed on to stderr;
# with /tmp full, none may be lost. In a mount namespace of its own, the game starts with a
# full tmpfs over /tmp and no runtime folder, so Qt's start says so in a line, and the
# unknown argument ends it at once.
#   full-tmp-test.sh GAME
set -euo pipefail
game=$1
# An ordinary user makes the mount namespace inside a user namespace of its own, as Debian
# allows. Inside a chroot the kernel refuses user namespaces to everyone, so there it takes
# root as the setup script does, through sudo.
if unshare --map-root-user --mount true 2>/dev/null; then
    namespace=(unshare --map-root-user --mount)
elif unshare --mount true 2>/dev/null; then
    namespace=(unshare --mount)
elif sudo -n unshare --mount true 2>/dev/null; then
    namespace=(sudo -n unshare --mount)
else
    echo "SKIP: no mount namespace: the kernel refuses a user namespace here, and neither root nor sudo is at hand"
    exit 77
fi
# The game is opened before the tmpfs covers /tmp, where a build tree may lie, and started
# through its descriptor.
err=$("${namespace[@]}" bash -c '
    exec 9<"$1"
    mount -t tmpfs -o size=8k tmpfs /tmp
    dd if=/dev/zero of=/tmp/fill bs=4k 2>/dev/null || true
    touch /tmp/more 2>/dev/null && echo >/tmp/more 2>/dev/null && { echo "/tmp is not full" >&2; exit 9; }
    exec env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
        SDL_AUDIODRIVER=dummy /proc/self/fd/9 --no-such-option
' full-tmp "$game" 2>&1 >/dev/null) && status=0 || status=$?
printf '%s\n' "$err"
failures=0
[ "$status" -eq 2 ] || { echo "FAIL: exit status $status, not 2"; failures=1; }
grep -q '^QStandardPaths: ' <<<"$err" || { echo "FAIL: Qt's line about the runtime folder was lost"; failures=1; }
grep -qx 'brelmoor: unknown argument "--no-such-option"; see brelmoor --help' <<<"$err" ||
    { echo "FAIL: no refusal line"; failures=1; }
exit "$failures"
