#!/usr/bin/env bash
# Installs what Brelmoor needs from Debian's packages, builds it with all cores,
# and then runs, tests, packages or benchmarks it.
#   ./setup.sh run     build and start the game
#   ./setup.sh test    build and run every test, then again under the sanitizers
#   ./setup.sh deb     build the Debian package and print its path
#   ./setup.sh bench   build and run every benchmark (the programs build/bin/*_bench)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-test}

packages=(
    # build and unit tests
    cmake ninja-build g++ pkg-config libgtest-dev
    # windows, and their headless platform for the tests
    qt6-base-dev qt6-qpa-plugins fonts-liberation
    # sound: SDL_mixer, and a General MIDI SoundFont for the music
    libsdl2-mixer-dev timgm6mb-soundfont
    # sound: FluidSynth, which synthesizes the music, and ALSA and GLib, whose own messages
    # we quieten
    libfluidsynth-dev libasound2-dev libglib2.0-dev
    # a real sound server for the tests and the benchmarks
    pulseaudio pulseaudio-utils
    # real-window tests
    xvfb xauth xdotool openbox imagemagick
    # the whole-game test reads the game as a screen reader does, over a D-Bus session
    dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
    # checks of the desktop entry and metainfo, and the Debian package
    desktop-file-utils appstream dpkg-dev file
    # the race fuzzer: clang with libFuzzer and the sanitizers' runtime
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update
        DEBIAN_FRONTEND=noninteractive "${install[@]}"
    elif command -v sudo >/dev/null; then
        sudo apt-get update
        sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
    else
        echo "Brelmoor needs packages that are not installed. As root, run:" >&2
        echo "  apt-get update && ${install[*]}" >&2
        exit 1
    fi
fi

cmake --preset default
cmake --build --preset default --parallel "$(nproc)"

case "$mode" in
    run) exec build/bin/brelmoor ;;
    test)
        ctest --preset default --parallel "$(nproc)"
        # Every test again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer;
        # the race fuzzer is left out, as it always runs under them.
        cmake --preset asan
        cmake --build --preset asan --parallel "$(nproc)"
        ctest --preset asan --parallel "$(nproc)" -LE fuzz
        ;;
    deb)
        # A package left from an earlier version must not be taken for this one.
        rm -f build/brelmoor_*.deb
        (cd build && cpack)
        realpath build/brelmoor_*.deb
        ;;
    bench)
        # The game plays through a sound server of the bench's own, as on a desktop.
        . tools/pulse-server.sh
        trap stopPulseServer EXIT
        startPulseServer
        export SDL_AUDIODRIVER=pulseaudio
        # One after another, so no benchmark measures another's load.
        for bench in build/bin/*_bench; do
            "$bench"
        done
        ;;
    *)
        echo "usage: $0 run|test|deb|bench" >&2
        exit 2
        ;;
esac
