# SPDX-License-Identifier: MIT
# What the tests' and the benches' scripts share, sourced with one line:
#   . "$(dirname "$0")/../support/testlib.sh"
# Users, waits, sound servers, X displays, compositors, and the game's start and end. The
# helpers that start something add its processes to the caller's array pids, for the
# caller's exit trap to end.

# needTool TOOL PACKAGE: without TOOL on the PATH the test ends as skipped, with status 77,
# which CTest reads as SKIP_RETURN_CODE, naming the Debian package to install. ./setup.sh
# test installs them all, so there nothing is skipped.
needTool() {
    command -v "$1" >/dev/null 2>&1 && return
    echo "SKIP: $1 is missing; install the Debian package $2"
    exit 77
}

# fail MESSAGE: says so and counts the failure; the test goes on to its other checks, and
# ends with exit $((failures > 0)).
failures=0
fail() {
    printf 'FAIL: %s\n' "$1" >&2
    failures=$((failures + 1))
}

# waitFor SECONDS MESSAGE COMMAND [ARGUMENT...]: runs the command every tenth of a second
# until it succeeds. After SECONDS without, it prints MESSAGE, unless empty, and fails.
waitFor() {
    local tenths=$(($1 * 10)) message=$2 tried
    shift 2
    for ((tried = 0; tried < tenths; tried++)); do
        "$@" && return 0
        sleep 0.1
    done
    [ -z "$message" ] || echo "$message" >&2
    return 1
}

# waitForEnd PID SECONDS: waits for the process to end, looking every hundredth of a second;
# fails if it still runs after SECONDS.
waitForEnd() { timeout "$2" tail -s 0.01 --pid="$1" -f /dev/null; }

# runAs NAME [FOLDER...]: compositors and sound servers refuse root, and the kernel does not
# hold root to a limit on processes, so as root this makes the system user NAME unless it is
# there, gives it the folders, and sets the array run_as to the words that run a command as
# it. As anyone else run_as is empty and the command runs as the caller. setpriv changes the
# user and execs, so the command keeps the process id it starts with. The tests run side by
# side, and two useradd at once lost a user on a fresh machine (a folder was given to it, and
# then it was not there), so they take turns under a lock on /etc.
runAs() {
    local name=$1
    shift
    run_as=()
    [ "$(id -u)" -eq 0 ] || return 0
    # useradd lies in /usr/sbin, which only root's PATH has.
    needTool useradd passwd
    id "$name" >/dev/null 2>&1 || (
        flock 9
        id "$name" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$name"
    ) 9</etc
    (($# == 0)) || chown -R "$name:" "$@"
    run_as=(setpriv --reuid="$name" --regid="$name" --clear-groups env USER="$name" LOGNAME="$name")
}

# copyGameTree BUILD_DIR DIR: the build tree may lie where a test's user cannot read (a
# clone under /root, or in a folder of mode 700), so the game runs from a copy in DIR/game.
copyGameTree() {
    mkdir -p "$2/game"
    cp -r "$1/bin" "$1/lib" "$1/share" "$2/game/"
}

# startPulseServer starts a PulseAudio daemon with one null sink, "out", whose monitor
# "out.monitor" records what it plays, and exports PULSE_SERVER for its clients, in a folder
# of its own under /tmp, as the user brelmoor-sound under root. killPulseServer ends it at
# once, as a crash would, and startPulseServer then starts it again in the same folder, so
# its clients find it where it was. stopPulseServer ends it and removes the folder.
startPulseServer() {
    pulse_dir=${pulse_dir:-$(mktemp -d /tmp/brelmoor-pulse.XXXXXX)}
    runAs brelmoor-sound "$pulse_dir"
    # Anonymous clients, so the game needs no cookie of the server's user.
    "${run_as[@]}" env HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" \
        XDG_CONFIG_HOME="$pulse_dir/config" \
        pulseaudio -n --daemonize=yes --exit-idle-time=-1 --log-target="file:$pulse_dir/log" \
        -L "module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1" \
        -L "module-null-sink sink_name=out"
    export PULSE_SERVER=unix:$pulse_dir/native
    waitFor 10 "the PulseAudio server did not start; its log:" serverAnswers && return
    cat "$pulse_dir/log" >&2
    return 1
}

serverAnswers() { pactl info >/dev/null 2>&1; }
processGone() { ! kill -0 "$1" 2>/dev/null; }

killPulseServer() {
    local pid
    pid=$(cat "$pulse_dir/pulse/pid" 2>/dev/null) || return 0
    kill -9 "$pid" 2>/dev/null || true
    waitFor 5 "" processGone "$pid" || true
    rm -f "$pulse_dir/native" "$pulse_dir/pulse/pid"
}

stopPulseServer() {
    [ -n "${pulse_dir:-}" ] || return 0
    pactl exit 2>/dev/null || true
    rm -rf "$pulse_dir"
    pulse_dir=
}

# startPipeWireServer starts PipeWire as GNOME on Debian runs it: pipewire, wireplumber and
# pipewire-pulse in a D-Bus session of their own, with a folder of their own as
# XDG_RUNTIME_DIR, as the user brelmoor-sound under root, and one null sink, "out", whose
# monitor "out.monitor" records what it plays. It exports PULSE_SERVER and PIPEWIRE_REMOTE
# for its clients. killPipeWireServer ends it at once, as a crash would; startPipeWireServer
# again starts it in the same folder, so its clients find it where it was;
# stopPipeWireServer ends it and removes the folder.
startPipeWireServer() {
    if [ -z "${pipewire_dir:-}" ]; then
        pipewire_dir=$(mktemp -d /tmp/brelmoor-pipewire.XXXXXX)
        runAs brelmoor-sound "$pipewire_dir"
        pipewire_as=("${run_as[@]}")
    fi
    setsid "${pipewire_as[@]}" env -i PATH=/usr/bin:/bin HOME="$pipewire_dir" \
        XDG_RUNTIME_DIR="$pipewire_dir" XDG_CONFIG_HOME="$pipewire_dir/config" \
        dbus-run-session -- sh -c 'pipewire & sleep 0.2; wireplumber & pipewire-pulse & wait' \
        >>"$pipewire_dir/log" 2>&1 &
    pipewire_session=$!
    # Killed on purpose at times: no notice of it from the shell.
    disown "$pipewire_session"
    export PULSE_SERVER=unix:$pipewire_dir/pulse/native PIPEWIRE_REMOTE=$pipewire_dir/pipewire-0
    if waitFor 10 "" serverAnswers &&
        pactl load-module module-null-sink sink_name=out >/dev/null 2>&1 &&
        waitFor 5 "" defaultSinkIsOut; then
        givePipeWireRealTime
        return
    fi
    echo "the PipeWire server did not start; its log:" >&2
    cat "$pipewire_dir/log" >&2
    return 1
}

defaultSinkIsOut() { [ "$(pactl get-default-sink 2>/dev/null)" = out ]; }

# A Debian desktop runs PipeWire's data threads at real-time priority, FIFO 88, and its other
# threads at nice -11: RealtimeKit sets them from outside at module-rt's request, the game's own
# data thread as the server's. No RealtimeKit answers here, and 95-pipewire.conf's limits come
# only with a PAM login, so this sets the server's from outside, and only as root, where
# module-rt raises the game's data thread itself: the server and the game are at a desktop's
# priorities together, or both at none, as on a desktop without RealtimeKit, and the bench
# says which. A data thread bears its process's name.
givePipeWireRealTime() {
    [ "$(id -u)" -eq 0 ] || return 0
    local pid name thread
    for pid in $(pipeWireProcesses); do
        name=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
        case $name in pipewire | pipewire-pulse | wireplumber) ;; *) continue ;; esac
        for thread in $(ls "/proc/$pid/task" 2>/dev/null); do
            if [ "$thread" != "$pid" ] && [ "$(cat "/proc/$pid/task/$thread/comm" 2>/dev/null)" = "$name" ]; then
                chrt --fifo --pid 88 "$thread" || true
            else
                renice -n -11 -p "$thread" >/dev/null || true
            fi
        done
    done
}

# The processes of the server's session, by the process group setsid gave it.
pipeWireProcesses() { ps -o pid= -g "$pipewire_session" 2>/dev/null || true; }
pipeWireGone() { [ -z "$(pipeWireProcesses)" ]; }

killPipeWireServer() {
    [ -n "${pipewire_session:-}" ] || return 0
    local processes
    processes=$(pipeWireProcesses)
    [ -z "$processes" ] || kill -9 $processes 2>/dev/null || true
    waitFor 5 "" pipeWireGone || true
    rm -f "$pipewire_dir"/pipewire-0* "$pipewire_dir"/pulse/native
    pipewire_session=
}

stopPipeWireServer() {
    [ -n "${pipewire_dir:-}" ] || return 0
    killPipeWireServer
    rm -rf "$pipewire_dir"
    pipewire_dir=
}

# useSoundServer NAME, with NAME pulseaudio or pipewire, defines startServer, killServer,
# serverPids (the server's processes) and stopServer for that server.
useSoundServer() {
    case $1 in
    pulseaudio)
        startServer() { startPulseServer; }
        killServer() { killPulseServer; }
        serverPids() { cat "$pulse_dir/pulse/pid"; }
        stopServer() { stopPulseServer; }
        ;;
    pipewire)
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

# recordMonitor FILE: records the null sink's monitor as raw 16-bit mono at 44.1 kHz into
# FILE until the server goes or the recorder is ended; sets recorder to its process.
recordMonitor() {
    parec --device=out.monitor --raw --format=s16le --rate=44100 --channels=1 >"$1" 2>/dev/null &
    recorder=$!
    pids+=("$recorder")
}

# tenthsHeard FILE: how many tenths of a second of a recordMonitor recording hold sound.
tenthsHeard() {
    python3 - "$1" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[:len(data) // 2 * 2])
tenth = 4410
print(sum(max(map(abs, samples[i:i + tenth])) > 300 for i in range(0, len(samples) - tenth, tenth)))
PY
}

# needXDisplay [WINDOW_MANAGER]: the tools of a real X session and its key events and clicks,
# with openbox, or with kwin, KDE's window manager, and wmctrl to ask it as a pager does.
needXDisplay() {
    needTool Xvfb xvfb
    needTool xdotool xdotool
    case ${1:-openbox} in
    openbox) needTool openbox openbox ;;
    kwin)
        needTool kwin_x11 kwin-x11
        needTool dbus-run-session dbus
        needTool wmctrl wmctrl
        needTool xprop x11-utils
        ;;
    esac
}

# startXDisplay WORK_DIR [WINDOW_MANAGER]: a real X session of its own, Xvfb on a free display
# number with openbox, or with kwin_x11 as a Plasma session on X11 runs it; exports DISPLAY.
startXDisplay() {
    local work=$1 manager=${2:-openbox}
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    if ! waitFor 10 "cannot start Xvfb (is the package xvfb installed?); it said:" \
        test -s "$work/display"; then
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    if [ "$manager" = kwin ]; then
        startKWin "$work"
        return
    fi
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up well before the first window.
    sleep 0.5
}

# startKWin WORK_DIR: kwin_x11 on the X display, without compositing, which Xvfb cannot give
# it. Its shortcuts come from kglobalaccel, which its own D-Bus session starts for it; both
# keep their settings in WORK_DIR/kwin, never in the user's home. Ending kwin ends the session.
startKWin() {
    local work=$1 home=$1/kwin
    mkdir -p -m 700 "$home"
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$home}" \
        QT_QPA_PLATFORM=xcb KWIN_COMPOSE=N \
        dbus-run-session -- sh -c 'echo $$ >"$0"; exec kwin_x11 --replace' "$work/kwin.pid" \
        >"$work/kwin.log" 2>&1 &
    if waitFor 10 "" test -s "$work/kwin.pid"; then
        pids+=("$(cat "$work/kwin.pid")")
        waitFor 20 "" kwinManages && return
    fi
    echo "FAIL: kwin_x11 did not start; it said:" >&2
    cat "$work/kwin.log" >&2
    return 1
}

# kwinManages: kwin names itself on the display as its window manager.
kwinManages() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    xprop -id "${check##* }" _NET_WM_NAME 2>/dev/null | grep -q '"KWin"'
}

# startSway WORK_DIR: sway on its headless backend, without XWayland, in XDG_RUNTIME_DIR;
# exports WAYLAND_DISPLAY and SWAYSOCK, and unsets DISPLAY.
startSway() {
    local work=$1
    printf '%s\n' 'xwayland disable' 'output HEADLESS-1 resolution 1024x768' >"$work/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway --config "$work/sway.config" >"$work/sway.log" 2>&1 &
    pids+=($!)
    if ! waitFor 10 "FAIL: sway did not start; it said:" swaySockets; then
        cat "$work/sway.log" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=$(basename "$sway_display") SWAYSOCK=$sway_ipc
    unset DISPLAY
}

swaySockets() {
    sway_display=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s | head -n1)
    sway_ipc=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*' -type s | head -n1)
    [ -n "$sway_display" ] && [ -n "$sway_ipc" ]
}

# startWeston WORK_DIR: weston on its headless backend, on the socket wayland-test in
# XDG_RUNTIME_DIR; exports WAYLAND_DISPLAY, and unsets DISPLAY.
startWeston() {
    local work=$1
    weston --backend=headless-backend.so --socket=wayland-test --width=1024 --height=768 \
        --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
    pids+=($!)
    if ! waitFor 10 "FAIL: weston did not start; it said:" test -S "$XDG_RUNTIME_DIR/wayland-test"; then
        cat "$work/weston.log" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=wayland-test
    unset DISPLAY
}

# startMutter WORK_DIR: GNOME's compositor on its headless backend with XWayland, as a GNOME
# session runs it; exports the displays it makes, DISPLAY, XAUTHORITY and WAYLAND_DISPLAY.
# Its screen cast needs PipeWire, started first.
startMutter() {
    local work=$1
    # mutter gives the displays it made to the program it starts, which passes them on. mutter
    # ends when that program ends, and the program waits for mutter, so neither outlives the
    # other.
    mutter --headless --wayland --virtual-monitor 1024x768 -- \
        sh -c 'env | grep -E "^(DISPLAY|XAUTHORITY|WAYLAND_DISPLAY)=" >"$0.new" && mv "$0.new" "$0"
               exec tail --pid="$PPID" -f /dev/null' "$work/displays" >"$work/mutter.log" 2>&1 &
    pids+=($!)
    if ! waitFor 15 "FAIL: mutter did not start; it said:" test -s "$work/displays"; then
        cat "$work/mutter.log" >&2
        return 1
    fi
    set -a
    . "$work/displays"
    set +a
}

# startGame LOG COMMAND [ARGUMENT...]: starts the game's command in the background, its
# output to LOG; sets game_pid.
startGame() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
}

# waitForWindow SECONDS: waits for the game's main window on the X display, or the game's
# end; sets window to the window, or to nothing, and fails without one.
waitForWindow() {
    window=
    waitFor "$1" "" windowOrEnd || true
    [ -n "$window" ]
}

windowOrEnd() {
    window=$(xdotool search --all --onlyvisible --pid "$game_pid" --name '^Brelmoor v1\.0$' \
        2>/dev/null | head -n1) || true
    [ -n "$window" ] || processGone "$game_pid"
}

# click CONTROL: a player's click on a button of the game's main window, by its centre in
# twips at 15 twips a pixel.
declare -gA controlCentres=(
    [Command1]="3577 3442" # Exit
    [Command2]="3577 3022" # About
    [Command4]="3577 2602" # How to Play
)
click() {
    local x y
    read -r x y <<<"${controlCentres[$1]}"
    xdotool mousemove --window "$window" $((x / 15)) $((y / 15)) click 1
}

# stopGame PID: ends the game as a desktop's logout does, with SIGTERM; it must be gone
# within 30 s, or the test fails at once.
stopGame() {
    kill -TERM "$1"
    waitForEnd "$1" 30 || { echo "FAIL: the game did not end" >&2; exit 1; }
    wait "$1" 2>/dev/null || true
}

# expectCleanEnd PID LOG: the game, closed by the test, must end by itself within 30 s, with
# status 0 and no line of a sanitizer in its log; otherwise the test fails at once.
expectCleanEnd() {
    local status=0
    waitForEnd "$1" 30 || { echo "FAIL: the game did not end" >&2; exit 1; }
    wait "$1" || status=$?
    if [ "$status" -ne 0 ] || grep -q -E 'Sanitizer|runtime error' "$2"; then
        echo "FAIL: the game ended with status $status; its log:" >&2
        cat "$2" >&2
        exit 1
    fi
}
