# SPDX-License-Identifier: MIT
# Sourced by the scripts that need a real sound server of their own.
# startPulseServer starts a PulseAudio daemon with one null sink, "out", whose monitor
# "out.monitor" records what it plays, and exports PULSE_SERVER for its clients. PulseAudio
# refuses to run as root, so as root it runs as the user brelmoor-sound, made for it, in a
# folder of its own under /tmp. killPulseServer ends it at once, as a crash would, and
# startPulseServer then starts it again in the same folder, so its clients find it where it
# was. stopPulseServer ends it and removes the folder.
. "$(dirname "${BASH_SOURCE[0]}")/system-user.sh"

startPulseServer() {
    pulse_dir=${pulse_dir:-$(mktemp -d /tmp/brelmoor-pulse.XXXXXX)}
    soundServerUser "$pulse_dir"
    # Anonymous clients, so the game needs no cookie of the server's user.
    "${sound_server_as[@]}" env HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" \
        XDG_CONFIG_HOME="$pulse_dir/config" \
        pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target="file:$pulse_dir/log" \
        -L "module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1" \
        -L "module-null-sink sink_name=out"
    export PULSE_SERVER=unix:$pulse_dir/native
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return; sleep 0.1; done
    echo "the PulseAudio server did not start; its log:" >&2
    cat "$pulse_dir/log" >&2
    return 1
}

killPulseServer() {
    local pid _
    pid=$(cat "$pulse_dir/pulse/pid" 2>/dev/null) || return 0
    kill -9 "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pulse_dir/native" "$pulse_dir/pulse/pid"
}

stopPulseServer() {
    [ -n "${pulse_dir:-}" ] || return 0
    pactl exit 2>/dev/null || true
    rm -rf "$pulse_dir"
    pulse_dir=
}
