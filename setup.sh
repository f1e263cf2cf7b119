#!/usr/bin/env bash
# Installs what Brelmoor needs from Debian's packages, builds it with all cores,
# and then runs, tests, packages or benchmarks it.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    cat <<EOF
usage: $0 run|test|deb|bench|--help
  run     build the game alone and start it
  test    build everything and run every test, in stages that each stop at a failure:
            1. every C++ file as clang-format lays it out, or a diff of each that is not
            2. the everyday build (preset dev) and its unit and window tests, in a few minutes
            3. the release build (preset default) and every test
            4. the fuzzers, two at a time, for about a minute each (preset fuzz)
            5. every test again under AddressSanitizer, LeakSanitizer and UBSan (preset asan)
            6. the sound's and the rules' tests under ThreadSanitizer (preset tsan)
            7. a check that no test was skipped, since every tool they use is installed
  deb     build the Debian package and print its path, build/brelmoor_<version>_<arch>.deb
  bench   build and run every benchmark (the programs build/bin/*_bench)
Each mode first installs the Debian packages it needs that are missing, with apt-get as root
or through sudo: run and deb the build tools and libraries, test about 900 packages of test
tools as well, bench the benchmarks' tools.
EOF
}

if [ $# -eq 0 ]; then
    usage >&2
    exit 2
fi
mode=$1
case "$mode" in
    run | test | deb | bench) ;;
    -h | --help | help)
        usage
        exit 0
        ;;
    *)
        echo "$0: unknown mode \"$mode\"" >&2
        usage >&2
        exit 2
        ;;
esac

# What each purpose needs, one list each.
build_packages=(
    cmake ninja-build g++ pkg-config
    # make, which a plain `cmake -B DIR` generates for, as the README's build line does
    make
    # windows, xcb for the one X11 hint Qt has no call for, and the Wayland client library
    # that asks the compositor whether it draws title bars
    qt6-base-dev libxcb1-dev libwayland-dev
    # sound: SDL, FluidSynth, which synthesizes the music, and ALSA and GLib, whose
    # own messages we quieten
    libsdl2-dev libfluidsynth-dev libasound2-dev libglib2.0-dev
)
run_packages=(
    # Qt's platforms, the game's fonts, and the General MIDI SoundFont for the music
    qt6-qpa-plugins fonts-liberation fonts-liberation2 timgm6mb-soundfont
    # Qt's own Wayland platform, which most desktops give Qt programs
    qt6-wayland
)
deb_packages=(
    # Debian's hardening flags from dpkg-buildflags, dpkg-shlibdeps, and file, with which
    # CPack finds the programs it reads
    dpkg-dev file
)
# The benchmarks, built in the tests' tree: keys through XTEST with XInput 2's time stamps,
# the output libraries they set beside SDL's, and SDL_mixer for the bare player the game's
# racing is set beside.
bench_build_packages=(libgtest-dev libxtst-dev libxi-dev libopenal-dev portaudio19-dev libpulse-dev
    libsdl2-mixer-dev)
test_packages=(
    # the fonts' fallback, and a dark desktop theme as GTK gives it to Qt
    fonts-dejavu-core qt6-gtk-platformtheme gnome-themes-extra
    # a real sound server: PulseAudio, and PipeWire as GNOME runs it, with its PulseAudio
    # service, in a D-Bus session of its own
    pulseaudio pulseaudio-utils pipewire wireplumber pipewire-pulse dbus-daemon
    # real-window tests
    xvfb xauth xdotool openbox imagemagick x11-utils
    # the whole game under KDE's window manager on X11, and wmctrl to ask it to maximize a
    # window as a pager does
    kwin-x11 wmctrl
    # real-compositor tests: sway with wtype and grim as an unprivileged user, weston
    sway wtype grim weston passwd
    # GNOME's compositor with XWayland, the PipeWire its screen cast needs, GStreamer to take
    # a picture from that cast, OCR to read the captions mutter draws, and GNOME's settings
    # through dconf, for its dark style
    mutter xwayland gstreamer1.0-pipewire gstreamer1.0-tools
    gstreamer1.0-plugins-good tesseract-ocr libglib2.0-bin dconf-service dconf-gsettings-backend
    # the whole-game test reads the game as a screen reader does, over a D-Bus session
    dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
    # checks of the desktop entry, the metainfo, the manual page and the Debian package
    desktop-file-utils appstream groff-base lintian
    # the reproducible package's test: two clones of the commit, and diffoscope to show
    # where two packages differ
    git diffoscope-minimal
    # the format check
    clang-format
    # the fuzzers: clang with libFuzzer and the sanitizers' runtime
    clang libclang-rt-14-dev
)
bench_packages=(
    # the benches' real window and its window manager, the sound server they play through
    # and record, and ALSA's route to it, by which PortAudio reaches it
    xvfb openbox xdotool pulseaudio pulseaudio-utils libasound2-plugins
)

case "$mode" in
    run) packages=("${build_packages[@]}" "${run_packages[@]}") ;;
    deb) packages=("${build_packages[@]}" "${deb_packages[@]}") ;;
    test)
        packages=("${build_packages[@]}" "${run_packages[@]}" "${deb_packages[@]}"
            "${bench_build_packages[@]}" "${test_packages[@]}")
        ;;
    bench) packages=("${build_packages[@]}" "${run_packages[@]}" "${bench_build_packages[@]}" "${bench_packages[@]}") ;;
esac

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

# Builds the tree of a preset with all cores.
build() {
    cmake --preset "$1"
    cmake --build --preset "$1" --parallel "$(nproc)"
}

case "$mode" in
    run)
        # The package's build: the game alone, laid out as Debian installs it.
        build package
        exec build-package/games/brelmoor
        ;;
    test)
        # The layout first, then the quick tests of the everyday build, so a misformatted
        # file, a broken build or a broken rule shows within minutes. Each run leaves a JUnit
        # report, ctest-junit.xml in its tree, which the last stage reads for skipped tests.
        tests/support/format-check.sh
        build dev
        ctest --preset dev --parallel "$(nproc)" --output-junit "$PWD/build-dev/ctest-junit.xml"
        build default
        ctest --preset default --parallel "$(nproc)" --output-junit "$PWD/build/ctest-junit.xml"
        # The fuzzers, two at a time, for about a minute each: the race rules and the readers
        # of the sound files, built by clang for libFuzzer, always under the sanitizers.
        build fuzz
        ctest --preset fuzz --parallel 2 --output-junit "$PWD/build-fuzz/ctest-junit.xml"
        # Every test again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
        build asan
        ctest --preset asan --parallel "$(nproc)" --output-junit "$PWD/build-asan/ctest-junit.xml"
        # The rules, the sound and their tests, which need no window, once more under
        # ThreadSanitizer.
        build tsan
        ctest --preset tsan --parallel "$(nproc)" --output-junit "$PWD/build-tsan/ctest-junit.xml"
        # Every tool the tests use is installed by now, so a skipped test is a fault.
        tests/support/no-skipped-tests.sh build-dev/ctest-junit.xml build/ctest-junit.xml \
            build-fuzz/ctest-junit.xml build-asan/ctest-junit.xml build-tsan/ctest-junit.xml
        ;;
    deb)
        build package
        # A package left from an earlier version must not be taken for this one.
        rm -f build/brelmoor_*.deb
        # CPack gives the archive's members the modes its files get, so those follow
        # Debian's umask, not the builder's.
        umask 022
        cpack --config build-package/CPackConfig.cmake -B build
        realpath build/brelmoor_*.deb
        ;;
    bench)
        build default
        # The game plays through a sound server of the bench's own, as on a desktop.
        . tests/support/testlib.sh
        trap stopPulseServer EXIT
        startPulseServer
        export SDL_AUDIODRIVER=pulseaudio
        # One after another, so no benchmark measures another's load.
        for bench in build/bin/*_bench; do
            "$bench"
        done
        ;;
esac
