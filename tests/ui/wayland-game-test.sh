#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One whole real-time game of the real program on a real Wayland compositor, headless, its
# texts read over the accessibility bus (whole_game.py): sway by default (wayland-session.sh),
# or GNOME's mutter (mutter-session.sh). Compositors refuse to run as root, so as root this
# runs everything as an unprivileged user of its own, made if missing; as anyone else, as that
# user, in a D-Bus session of its own.
# usage: wayland-game-test.sh BUILD_DIR OUTPUT_DIR SUPPRESSIONS [SESSION_SCRIPT]
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
build=$1 out=$2 suppressions=$3 session=${4:-wayland-session.sh}
if [ "$session" = mutter-session.sh ]; then
    needTool mutter mutter
    needTool Xwayland xwayland
    needTool pipewire pipewire
    needTool wireplumber wireplumber
    needTool pipewire-pulse pipewire-pulse
    needTool pactl pulseaudio-utils
    needTool gst-launch-1.0 gstreamer1.0-tools
    needTool tesseract tesseract-ocr
    needTool xdotool xdotool
    needTool xev x11-utils
    needTool convert imagemagick
    # GNOME's settings, for its dark style: gsettings, written through dconf's service
    needTool gsettings libglib2.0-bin
    needTool /usr/libexec/dconf-service dconf-service
else
    needTool sway sway
    needTool swaymsg sway
    needTool wtype wtype
    needTool grim grim
fi
needTool dbus-run-session dbus
needTool setpriv util-linux
needTool python3 python3-gi
here=$(cd "$(dirname "$0")" && pwd)
user=brelmoor-test
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The test's user reads the game and the scripts from copies, in the layout of the source
# tree, so the session's script finds the library beside it as here.
copyGameTree "$build" "$work"
mkdir -p "$work/tests/ui" "$work/tests/support"
cp "$here/whole_game.py" "$here/remote_desktop.py" "$here/$session" "$work/tests/ui/"
cp "$here/../support/testlib.sh" "$work/tests/support/"
cp "$suppressions" "$work/"
mkdir -m 700 "$work/runtime" "$work/home"

# XWayland's sockets go in here, which only root can make as X servers need it; mutter,
# finding none, makes one that XWayland cannot use and stops.
[ "$(id -u)" -ne 0 ] || [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
runAs "$user" "$work"
chmod 755 "$work"

# Under the sanitizers, whole stacks: the leaks Qt's Wayland plugin leaves in system
# libraries are only recognised by them (see tests/lsan.supp).
status=0
"${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:fast_unwind_on_malloc=0}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" BRELMOOR_SANITIZED="${BRELMOOR_SANITIZED:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:+suppressions=$work/$(basename "$suppressions"):print_suppressions=0}" \
    dbus-run-session -- bash "$work/tests/ui/$session" "$work" || status=$?
cp "$work"/*.png "$work"/*.log "$out/" 2>/dev/null || true
exit "$status"
