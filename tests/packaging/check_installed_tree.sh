#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and reads what desktops will find there with the
# tools desktops use: the entry with desktop-file-validate, the metainfo (and the entry it
# launches) with appstreamcli, the icons at the pixel sizes their folders promise, and the
# manual page with groff.
#   check_installed_tree.sh CMAKE BUILD_DIR SCRATCH_PREFIX APP_ID
set -euo pipefail
. "$(dirname "$0")/../support/testlib.sh"
needTool desktop-file-validate desktop-file-utils
needTool appstreamcli appstream
needTool groff groff-base
needTool file file
cmake=$1 build=$2 prefix=$3 id=$4

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$id.desktop
icons=$prefix/share/icons/hicolor

# desktop-file-validate exits 0 on warnings and hints too, so any output at all fails.
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    fail "desktop-file-validate $desktop: $out"
fi
grep -qx "Icon=$id" "$desktop" || fail "$desktop does not name the icon $id"

# validate-tree checks the metainfo and that the desktop entry it launches is installed.
# --strict fails on every issue above pedantic. The one info raised on purpose is lowered:
# the game is played on the keyboard alone, so the metainfo requires one. Left as pedantic,
# and unavoidable, is the capital B of the id, which names the game as the id must.
if ! appstreamcli validate-tree --no-net --pedantic --strict \
    --override=relation-control-in-requires=pedantic "$prefix"; then
    fail "appstreamcli validate-tree $prefix"
fi

svg=$icons/scalable/apps/$id.svg
[[ $(file -b "$svg") == "SVG Scalable Vector Graphics image"* ]] || fail "$svg is not an SVG image"
for size in 48 256; do
    png=$icons/${size}x${size}/apps/$id.png
    kind=$(file -b "$png")
    [[ $kind == "PNG image data, $size x $size,"* ]] || fail "$png: $kind (wanted $size x $size)"
done

[ -s "$prefix/share/doc/brelmoor/copyright" ] || fail "no licence in share/doc/brelmoor/copyright"

# The manual page, read with every warning groff has: any message at all fails.
manual=$prefix/share/man/man6/brelmoor.6.gz
if ! out=$(gzip -dc "$manual" | groff -man -ww -z 2>&1) || [ -n "$out" ]; then
    fail "groff on $manual: $out"
fi

exit $((failures > 0))
