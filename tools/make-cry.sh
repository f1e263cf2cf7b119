#!/usr/bin/env bash
# Makes the pirate's cry, assets/sounds/Arg.wav: espeak-ng says a long "a"
# and a rolled "rrrr" in a low male voice, then sox lowers it further, lifts
# the trill against the vowel, roughens it into a growl, trims the silence,
# fades the end and normalises the peak to -1 dBFS.
# Authoring tools only: apt-get install espeak-ng sox
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-assets/sounds/Arg.wav}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Spanish voice rolls its r (phoneme R2); the English one does not.
espeak-ng -v es+m3 -p 40 -s 80 -w "$work/voice.wav" "[['a:R2R2R2R2R2]]"

# Silence is trimmed in its own pass, as fade needs the trimmed length.
sox "$work/voice.wav" "$work/trimmed.wav" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse
# -R: the same dither on every run, so the same file comes out.
sox -R "$work/trimmed.wav" -b 16 -r 22050 -c 1 "$out" \
    pitch -200 \
    compand 0.01,0.2 -60,-60,-30,-18,0,-6 \
    overdrive 8 \
    tremolo 27 45 \
    fade t 0.01 -0 0.18 \
    gain -n -1

echo "$out: $(soxi -D "$out") s"
