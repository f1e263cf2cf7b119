// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Tunes are written in a small part of ABC notation, counted in eighth notes:
// "FDFA dAFA | d2 A2 D2 AG |". C to B is the octave from middle C, c to b the
// one above, ' raises and , lowers a note by an octave, a number after a note
// multiplies its eighth, z is a rest, and | closes a bar. The tunes need no
// accidentals; the key's sharps apply to every note of their letter.
struct Note {
    std::optional<uint8_t> key;  // empty for a rest
    int eighths = 1;
};

struct Chord {
    int root = 0;  // pitch class, C = 0
    std::vector<int> intervals;
};

// Every bar must hold exactly eighthsPerBar; a wrong bar throws
// std::invalid_argument naming it.
std::vector<Note> parseMelody(std::string_view text, std::string_view sharps, int eighthsPerBar);

// Chord symbols such as D, Dm or A7, one line per strain, bars closed by |.
// The symbols of a bar share it evenly, so their count must divide the bar's
// beats. The result holds one chord per beat.
std::vector<Chord> parseChords(std::string_view text, int beatsPerBar);
