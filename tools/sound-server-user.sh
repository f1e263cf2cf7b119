# SPDX-License-Identifier: MIT
# Sourced by the sound servers' scripts. PulseAudio and PipeWire refuse to run as root, so
# as root soundServerUser DIR makes the user brelmoor-sound, if it is not there yet, gives
# it the folder DIR and sets the array sound_server_as to the command that runs as it;
# otherwise that array is empty, and the server runs as the caller.
soundServerUser() {
    sound_server_as=()
    [ "$(id -u)" -eq 0 ] || return 0
    id brelmoor-sound >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin brelmoor-sound 2>/dev/null ||
        id brelmoor-sound >/dev/null
    chown brelmoor-sound "$1"
    sound_server_as=(runuser -u brelmoor-sound --)
}
