# SPDX-License-Identifier: MIT
# Sourced by the scripts that run against a real sound server of their own.
# useSoundServer NAME, with NAME pulseaudio or pipewire, sources that server's script and
# defines startServer, killServer, serverPids (the server's processes) and stopServer for it.
useSoundServer() {
    local tools
    tools=$(dirname "${BASH_SOURCE[0]}")
    case $1 in
    pulseaudio)
        . "$tools/pulse-server.sh"
        startServer() { startPulseServer; }
        killServer() { killPulseServer; }
        serverPids() { cat "$pulse_dir/pulse/pid"; }
        stopServer() { stopPulseServer; }
        ;;
    pipewire)
        . "$tools/pipewire-server.sh"
        startServer() { startPipeWireServer; }
        killServer() { killPipeWireServer; }
        serverPids() { pipeWireProcesses; }
        stopServer() { stopPipeWireServer; }
        ;;
    *)
        echo "unknown sound server $1" >&2
        return 2
        ;;
    esac
}
