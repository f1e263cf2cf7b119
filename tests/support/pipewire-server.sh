# SPDX-License-Identifier: MIT
# Sourced by the scripts that need a real PipeWire server of their own, as GNOME on Debian
# runs it: pipewire, wireplumber and pipewire-pulse in a D-Bus session of their own, with
# a folder of their own as XDG_RUNTIME_DIR, and one null sink, "out", whose monitor
# "out.monitor" records what it plays. PipeWire refuses to run as root, so as root it runs
# as the user brelmoor-sound, made for it.
# startPipeWireServer starts it and exports PULSE_SERVER and PIPEWIRE_REMOTE for its
# clients; killPipeWireServer ends it at once, as a crash would; startPipeWireServer again
# starts it in the same folder, so its clients find it where it was; stopPipeWireServer
# ends it and removes the folder.
. "$(dirname "${BASH_SOURCE[0]}")/system-user.sh"

startPipeWireServer() {
    if [ -z "${pipewire_dir:-}" ]; then
        pipewire_dir=$(mktemp -d /tmp/brelmoor-pipewire.XXXXXX)
        soundServerUser "$pipewire_dir"
        pipewire_as=("${sound_server_as[@]}")
    fi
    setsid "${pipewire_as[@]}" env -i PATH=/usr/bin:/bin HOME="$pipewire_dir" \
        XDG_RUNTIME_DIR="$pipewire_dir" XDG_CONFIG_HOME="$pipewire_dir/config" \
        dbus-run-session -- sh -c 'pipewire & sleep 0.2; wireplumber & pipewire-pulse & wait' \
        >>"$pipewire_dir/log" 2>&1 &
    pipewire_session=$!
    # Killed on purpose at times: no notice of it from the shell.
    disown "$pipewire_session"
    export PULSE_SERVER=unix:$pipewire_dir/pulse/native PIPEWIRE_REMOTE=$pipewire_dir/pipewire-0
    local _
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    if pactl load-module module-null-sink sink_name=out >/dev/null 2>&1; then
        for _ in $(seq 50); do
            [ "$(pactl get-default-sink 2>/dev/null)" = out ] && return
            sleep 0.1
        done
    fi
    echo "the PipeWire server did not start; its log:" >&2
    cat "$pipewire_dir/log" >&2
    return 1
}

# The processes of the server's session, by the process group setsid gave it.
pipeWireProcesses() { ps -o pid= -g "$pipewire_session" 2>/dev/null || true; }

killPipeWireServer() {
    [ -n "${pipewire_session:-}" ] || return 0
    local processes _
    processes=$(pipeWireProcesses)
    [ -z "$processes" ] || kill -9 $processes 2>/dev/null || true
    for _ in $(seq 50); do [ -z "$(pipeWireProcesses)" ] && break; sleep 0.1; done
    rm -f "$pipewire_dir"/pipewire-0* "$pipewire_dir"/pulse/native
    pipewire_session=
}

stopPipeWireServer() {
    [ -n "${pipewire_dir:-}" ] || return 0
    killPipeWireServer
    rm -rf "$pipewire_dir"
    pipewire_dir=
}
