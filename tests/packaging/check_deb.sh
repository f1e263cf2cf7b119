#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package as ./setup.sh deb does, from its own preset, with the tests off and
# GoogleTest out of reach; reads it with lintian as a distribution would; unpacks it as dpkg
# would install it; and starts the game from the unpacked tree with no display and no sound
# card: it must keep running, find its three sounds, and still find them after the tree has
# moved to another folder.
#   check_deb.sh CMAKE CPACK SOURCE_DIR SCRATCH_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needTool lintian lintian
needTool dpkg-deb dpkg
needTool file file
cmake=$1 cpack=$2 source=$3 scratch=$4 version=$5

sounds=(sailor.mid pirate.mid Arg.wav)
hasDependency() { grep -Eq "(^|, )$1( |,|$)" <<<"$depends"; }
# Runs a step quietly, and shows its output only when it fails.
quietly() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "FAIL: $*" >&2
        exit 1
    fi
}

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/cwd" "$scratch/home"
mkdir -m 700 "$scratch/runtime"
quietly "$scratch/configure.log" \
    "$cmake" -S "$source" -B "$scratch/build" --preset package -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
quietly "$scratch/build.log" "$cmake" --build "$scratch/build" --parallel "$(nproc)"
quietly "$scratch/cpack.log" "$cpack" --config "$scratch/build/CPackConfig.cmake" -B "$scratch/out"
deb=$scratch/out/brelmoor_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "FAIL: cpack made no $deb; it made:" "$scratch"/out/*.deb >&2
    exit 1
fi

# Every tag is shown; errors, warnings and any hardening tag fail.
lintian --pedantic --display-info "$deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log" >&2
if grep -E '^[EW]: |hardening' "$scratch/lintian.log" >/dev/null; then
    fail "lintian finds errors, warnings or missing hardening (above)"
fi

depends=$(dpkg-deb --field "$deb" Depends)
section=$(dpkg-deb --field "$deb" Section)
[ "$section" = games ] || fail "Section is '$section', not games"
for dep in qt6-qpa-plugins timgm6mb-soundfont; do
    hasDependency "$dep" || fail "Depends lacks $dep: $depends"
done
# No maintainer scripts and no conffiles: removing the package leaves nothing behind, not even
# the "rc" state of a package whose configuration stays.
dpkg-deb --control "$deb" "$scratch/control"
extra=$(ls "$scratch/control" | grep -Evx 'control|md5sums' || true)
[ -z "$extra" ] || fail "the package has control files beyond control and md5sums:" $extra
# The fonts the windows are laid out for: Liberation Sans, by either package's name.
[[ ", $depends," == *", fonts-liberation2 | fonts-liberation,"* ]] ||
    fail "Depends lacks fonts-liberation2 | fonts-liberation: $depends"
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ $recommends == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland: '$recommends'"

dpkg -x "$deb" "$scratch/root"
usr=$scratch/root/usr
game=$usr/games/brelmoor
if [ ! -e "$game" ]; then
    fail "the package holds no usr/games/brelmoor"
    exit 1
fi
manual=$usr/share/man/man6/brelmoor.6.gz
gzip -t "$manual" || fail "the package holds no gzipped manual page $manual"

# Libraries found by dpkg-shlibdeps in the game itself, not given by hand.
for dep in libc6 libqt6widgets6 libsdl2-2.0-0; do
    hasDependency "$dep" || fail "Depends lacks $dep, so dpkg-shlibdeps did not read the game: $depends"
done
[[ $(file -b "$game") == *", stripped"* ]] || fail "usr/games/brelmoor is not stripped"
# A library search path fixed to a folder would tie the game to the build tree or to one prefix;
# only paths from the game's own place ($ORIGIN) move with it.
searchPath=$(readelf -d "$game" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
fixedPath=$(tr ':' '\n' <<<"$searchPath" | grep -v '^[$]ORIGIN' || true)
if [ -n "$fixedPath" ]; then
    fail "usr/games/brelmoor has a fixed library search path: $searchPath"
fi
for sound in "${sounds[@]}"; do
    [ -s "$usr/share/games/brelmoor/sounds/$sound" ] ||
        fail "the package lacks share/games/brelmoor/sounds/$sound"
done

# The environment of a desktop session with no display and no sound card, in an empty folder.
inSession() {
    (cd "$scratch/cwd" &&
        env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_DATA_HOME="$scratch/home" \
            XDG_DATA_DIRS="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
            DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy "$@")
}

version_line=$(inSession "$game" --version) || fail "brelmoor --version exited with status $?"
[[ $version_line == *"$version"* ]] || fail "brelmoor --version printed '$version_line'"

# Runs the game in $1 for two seconds, offscreen, and keeps its stderr in $2. It succeeds only
# if the game was still running when timeout stopped it: a game that cannot start, crashes or
# quits ends before that.
runGame() {
    local status=0
    inSession env QT_QPA_PLATFORM=offscreen timeout --kill-after=5 2 "$1/games/brelmoor" \
        >/dev/null 2>"$2" || status=$?
    case $status in
        124) return 0 ;;
        137) fail "$1/games/brelmoor ignored SIGTERM and had to be killed" ;;
        *) fail "$1/games/brelmoor ended within 2 s with status $status" ;;
    esac
    cat "$2" >&2
    return 1
}

# The sound layer names on stderr every sound it cannot open.
expectSoundsFound() {
    if runGame "$1" "$2" && grep '^brelmoor: sound:' "$2" >&2; then
        fail "$1/games/brelmoor warned about its sounds (above)"
    fi
}

expectSoundsFound "$usr" "$scratch/unpacked.log"

# The moved copy is the only one left, so it cannot be reading the unpacked tree by its path.
moved=$scratch/moved/some/other/prefix
mkdir -p "$moved"
cp -a "$usr/." "$moved"
rm -rf "$scratch/root"
expectSoundsFound "$moved" "$scratch/moved.log"

# The same run with the sounds taken away must warn, or the two runs above proved nothing.
mv "$moved/share/games/brelmoor/sounds" "$moved/share/games/brelmoor/sounds.away"
if runGame "$moved" "$scratch/nosounds.log" &&
    ! grep -Eq '^brelmoor: sound:.*(sailor\.mid|Arg\.wav)' "$scratch/nosounds.log"; then
    fail "with its sounds gone the game named neither sailor.mid nor Arg.wav on stderr"
    cat "$scratch/nosounds.log" >&2
fi

exit $((failures > 0))
