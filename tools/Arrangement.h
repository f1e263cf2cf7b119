// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One instrument of an arrangement and what it plays: the tune, the tune in
// the strains marked as doubled, the chords' roots and fifths on the strong
// beats, or the chords on the weak beats.
struct Voice {
    enum class Part { Melody, Double, Bass, Chords };
    std::string_view name;
    Part part = Part::Melody;
    uint8_t program = 0;  // General MIDI, counted from 0
    int transpose = 0;    // semitones
    int velocity = 80;    // on an unaccented beat
    uint8_t pan = 64;
};

// A strain as it is played once: its notes, its chords, how much louder than
// the voices' levels, and whether the doubling voices join in.
struct Strain {
    std::string melody;
    std::string chords;
    int dynamic = 0;
    bool doubled = false;
};

// A whole tune, in bars of an even count of quarter beats.
struct Tune {
    std::string_view title;
    int beatsPerMinute = 120;
    int beatsPerBar = 4;
    std::string_view sharps;
    std::vector<Voice> voices;
    std::vector<Strain> form;
};

// The tune as the bytes of a format 1 MIDI file: a tempo track, then a track
// per voice. The file ends on the last bar line, so it repeats without a seam.
std::vector<uint8_t> arrange(const Tune& tune);
