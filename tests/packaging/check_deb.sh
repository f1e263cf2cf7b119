#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package, unpacks it as dpkg would install it, and starts the game from the
# unpacked tree with no display and no sound card: it must keep running, find its three sounds,
# and still find them after the tree has moved to another folder.
#   check_deb.sh CPACK CPACK_CONFIG SCRATCH_DIR VERSION
set -euo pipefail
cpack=$1 config=$2 scratch=$3 version=$4

sounds=(sailor.mid pirate.mid Arg.wav)
failures=0
fail() {
    printf 'FAIL: %s\n' "$1" >&2
    failures=$((failures + 1))
}
hasDependency() { grep -Eq "(^|, )$1( |,|$)" <<<"$depends"; }

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/cwd" "$scratch/home"
mkdir -m 700 "$scratch/runtime"
if ! "$cpack" --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    exit 1
fi
deb=$scratch/out/brelmoor_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "FAIL: cpack made no $deb; it made:" "$scratch"/out/*.deb >&2
    exit 1
fi

depends=$(dpkg-deb --field "$deb" Depends)
section=$(dpkg-deb --field "$deb" Section)
[ "$section" = games ] || fail "Section is '$section', not games"
for dep in qt6-qpa-plugins timgm6mb-soundfont; do
    hasDependency "$dep" || fail "Depends lacks $dep: $depends"
done
# The fonts the windows are laid out for: Liberation Sans, by either package's name.
[[ ", $depends," == *", fonts-liberation2 | fonts-liberation,"* ]] ||
    fail "Depends lacks fonts-liberation2 | fonts-liberation: $depends"
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ $recommends == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland: '$recommends'"

dpkg -x "$deb" "$scratch/root"
usr=$scratch/root/usr
if [ ! -e "$usr/bin/brelmoor" ]; then
    fail "the package holds no usr/bin/brelmoor"
    exit 1
fi

# Libraries found by dpkg-shlibdeps in the game itself, not given by hand.
for dep in libc6 libqt6widgets6 libsdl2-mixer-2.0-0; do
    hasDependency "$dep" || fail "Depends lacks $dep, so dpkg-shlibdeps did not read the game: $depends"
done
[[ $(file -b "$usr/bin/brelmoor") == *", stripped"* ]] || fail "usr/bin/brelmoor is not stripped"
# A library search path fixed to a folder would tie the game to the build tree or to one prefix;
# only paths from the game's own place ($ORIGIN) move with it.
searchPath=$(readelf -d "$usr/bin/brelmoor" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
fixedPath=$(tr ':' '\n' <<<"$searchPath" | grep -v '^[$]ORIGIN' || true)
if [ -n "$fixedPath" ]; then
    fail "usr/bin/brelmoor has a fixed library search path: $searchPath"
fi
for sound in "${sounds[@]}"; do
    [ -s "$usr/share/brelmoor/sounds/$sound" ] || fail "the package lacks share/brelmoor/sounds/$sound"
done

# Runs the game in $1 for two seconds from an empty working folder, with no display and no
# sound card, and keeps its stderr in $2. It succeeds only if the game was still running when
# timeout stopped it: a game that cannot start, crashes or quits ends before that.
runGame() {
    local status=0
    (cd "$scratch/cwd" &&
        HOME=$scratch/home XDG_DATA_HOME=$scratch/home XDG_DATA_DIRS=$scratch/home \
            XDG_RUNTIME_DIR=$scratch/runtime \
            QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
            timeout --kill-after=5 2 "$1/bin/brelmoor") >/dev/null 2>"$2" || status=$?
    case $status in
        124) return 0 ;;
        137) fail "$1/bin/brelmoor ignored SIGTERM and had to be killed" ;;
        *) fail "$1/bin/brelmoor ended within 2 s with status $status" ;;
    esac
    cat "$2" >&2
    return 1
}

# The sound layer names on stderr every sound it cannot open.
expectSoundsFound() {
    if runGame "$1" "$2" && grep '^brelmoor: sound:' "$2" >&2; then
        fail "$1/bin/brelmoor warned about its sounds (above)"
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
mv "$moved/share/brelmoor/sounds" "$moved/share/brelmoor/sounds.away"
if runGame "$moved" "$scratch/nosounds.log" &&
    ! grep -Eq '^brelmoor: sound:.*(sailor\.mid|Arg\.wav)' "$scratch/nosounds.log"; then
    fail "with its sounds gone the game named neither sailor.mid nor Arg.wav on stderr"
    cat "$scratch/nosounds.log" >&2
fi

exit $((failures > 0))
