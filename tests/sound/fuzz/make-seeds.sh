#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the fuzzers' small seed files, besides the game's own sounds (assets/sounds), into
# tests/sound/fuzz/seeds: MIDI files with the events the reader knows, the cry's WAV in each
# encoding SDL decodes (made by sox), a SoundFont of one preset holding one short sample, and
# small hostile files of each kind the game refuses. Seeds the fuzzers found stay beside them.
#   tests/sound/fuzz/make-seeds.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/seeds

mkdir -p "$seeds/midi" "$seeds/wav" "$seeds/soundfont"

python3 - "$seeds" <<'PY'
import struct, sys
seeds = sys.argv[1]

def chunk(name, body):
    return name + struct.pack(">I", len(body)) + body

def midi(format, division, *tracks):
    return chunk(b"MThd", struct.pack(">HHH", format, len(tracks), division)) + b"".join(
        chunk(b"MTrk", bytes(t)) for t in tracks)

end = [0x00, 0xFF, 0x2F, 0x00]
note = [0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0]
# The time signature whose denominator, 2 to the 40th, no bar can be counted in.
open(f"{seeds}/midi/time-signature-2-40.mid", "wb").write(
    midi(0, 480, [0x00, 0xFF, 0x58, 0x04, 0x04, 0x28, 0x18, 0x08] + note + end))
# Two tracks: a tempo map, a time signature of 6/8, text, system exclusive, running status
# and a note-on of velocity 0 as its note-off.
open(f"{seeds}/midi/two-tracks.mid", "wb").write(midi(
    1, 96,
    [0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,
     0x00, 0xFF, 0x59, 0x02, 0x00, 0x00, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90] + end,
    [0x00, 0xFF, 0x03, 0x04, ord("f"), ord("l"), ord("u"), ord("t"), 0x00, 0xF0, 0x03, 0x7E,
     0x09, 0xF7, 0x00, 0xC0, 73, 0x00, 0xB0, 7, 100, 0x00, 0x90, 69, 90, 0x30, 71, 90,
     0x30, 69, 0, 0x00, 71, 0, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xD0, 0x40] + end))

# A SoundFont: one preset, one instrument, one sample of 64 points, in RIFF's little-endian
# chunks.
def riff(name, body):
    return name + struct.pack("<I", len(body)) + body

def sub(name, body):
    return riff(name, body + (b"\0" if len(body) % 2 else b""))

def listof(kind, *parts):
    return riff(b"LIST", kind + b"".join(parts))

samples = b"".join(struct.pack("<h", (i % 16 - 8) * 2000) for i in range(64)) + b"\0" * 92
info = listof(b"INFO", sub(b"ifil", struct.pack("<HH", 2, 1)), sub(b"isng", b"EMU8000\0"),
              sub(b"INAM", b"Fuzz seed\0"))
sdta = listof(b"sdta", sub(b"smpl", samples))
gen = lambda op, amount: struct.pack("<HH", op, amount)
pdta = listof(
    b"pdta",
    sub(b"phdr", struct.pack("<20sHHHIII", b"Tone", 0, 0, 0, 0, 0, 0) +
        struct.pack("<20sHHHIII", b"EOP", 0, 0, 1, 0, 0, 0)),
    sub(b"pbag", struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 0)),
    sub(b"pmod", b"\0" * 10),
    sub(b"pgen", gen(41, 0) + gen(0, 0)),
    sub(b"inst", struct.pack("<20sH", b"Tone", 0) + struct.pack("<20sH", b"EOI", 1)),
    sub(b"ibag", struct.pack("<HH", 0, 0) + struct.pack("<HH", 2, 0)),
    sub(b"imod", b"\0" * 10),
    sub(b"igen", gen(54, 1) + gen(53, 0) + gen(0, 0)),
    sub(b"shdr", struct.pack("<20sIIIIIBbHH", b"Tone", 0, 64, 8, 56, 44100, 60, 0, 0, 1) +
        struct.pack("<20sIIIIIBbHH", b"EOS", 0, 0, 0, 0, 0, 0, 0, 0, 0)))
open(f"{seeds}/soundfont/one-sample.sf2", "wb").write(
    riff(b"RIFF", b"sfbk" + info + sdta + pdta))

# Hostile tunes that FluidSynth's player spins on or that keep it busy: 128 tracks, another
# chunk before the track, and notes by running status, all on one tick.
note_track = bytes(note + end)
open(f"{seeds}/midi/128-tracks.mid", "wb").write(midi(1, 480, *([note_track] * 128)))
open(f"{seeds}/midi/chunk-before-track.mid", "wb").write(
    chunk(b"MThd", struct.pack(">HHH", 0, 1, 480)) + chunk(b"XFIH", b"") +
    chunk(b"MTrk", note_track))
running = [0x00, 0x90] + [b for i in range(300) for b in ((0,) if i else ()) + (i % 128, 100)]
open(f"{seeds}/midi/notes-on-one-tick.mid", "wb").write(
    midi(0, 480, running + [0x83, 0x60, 0xB0, 123, 0] + end))

# Cries of a few kilobytes at 1 Hz, in 16-bit PCM and in MS ADPCM, and one at 8 Hz: each
# lasts hours once converted to the output's rate.
def wav(fmt, data):
    return riff(b"RIFF", b"WAVE" + riff(b"fmt ", fmt) + riff(b"data", data))

def pcm(rate):
    return struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)

coefficients = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
adpcm = struct.pack("<HHIIHHHHH", 2, 1, 1, 1, 256, 4, 32, 500, 7) + b"".join(
    struct.pack("<hh", *c) for c in coefficients)
open(f"{seeds}/wav/pcm-1hz.wav", "wb").write(wav(pcm(1), bytes(range(256)) * 32))
open(f"{seeds}/wav/pcm-8hz.wav", "wb").write(wav(pcm(8), bytes(range(256)) * 16))
open(f"{seeds}/wav/ms-adpcm-1hz.wav", "wb").write(wav(adpcm, (b"\0\x10" + b"\0" * 254) * 8))
PY

# The cry, shortened, in each encoding SDL's WAV reader decodes.
cry=$here/../../../assets/sounds/Arg.wav
for encoding in signed-integer:16 unsigned-integer:8 floating-point:32 a-law:8 u-law:8 \
    ima-adpcm:4 ms-adpcm:4; do
    sox "$cry" -e "${encoding%:*}" -b "${encoding#*:}" "$seeds/wav/cry-${encoding%:*}.wav" \
        trim 0 0.02
done
sox "$cry" -c 2 -r 22050 -b 16 "$seeds/wav/cry-stereo.wav" trim 0 0.02
