# SPDX-License-Identifier: MIT
# Sourced by the scripts that run something, as root, as a user of its own.
#
# systemUser NAME makes the system user NAME unless it is there. The tests run side by
# side, and two useradd at once lost a user on a fresh machine (a folder was given to it,
# and then it was not there), so they take turns under a lock on /etc.
systemUser() {
    id "$1" >/dev/null 2>&1 && return 0
    (
        flock 9
        id "$1" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$1"
    ) 9</etc
}

# PulseAudio and PipeWire refuse to run as root, so as root soundServerUser DIR makes the
# user brelmoor-sound, gives it the folder DIR and sets the array sound_server_as to the
# command that runs as it; otherwise that array is empty, and the server runs as the caller.
soundServerUser() {
    sound_server_as=()
    [ "$(id -u)" -eq 0 ] || return 0
    systemUser brelmoor-sound
    chown brelmoor-sound "$1"
    sound_server_as=(runuser -u brelmoor-sound --)
}
