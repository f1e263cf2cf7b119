// SPDX-License-Identifier: MIT
#include "tools/Notation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks how parseMelody and parseChords turn text into notes and beats, and how they refuse bad
// text. The first two tests compare the parsed values with lists worked out by hand. The
// parameterised test feeds one faulty text at a time to either parser and compares the whole
// message of the std::invalid_argument, bar number included.
TEST(Notation, ReadsKeysOctavesLengthsAndRests) {
    // The "FC" sharpens every F and C, so F is 66 and c' is 85. Small letters lie an octave above
    // capitals, and a comma lowers by one: A is 69, A, is 57.
    const std::vector<Note> notes = parseMelody("FDFA d2 A, z | c'8 |", "FC", 8);

    std::vector<int> keys, eighths;
    for (const Note& note : notes) {
        // A rest has no key and shows as -1.
        keys.push_back(note.key ? *note.key : -1);
        eighths.push_back(note.eighths);
    }
    EXPECT_EQ(keys, (std::vector<int>{66, 62, 66, 69, 74, 57, -1, 85}));
    EXPECT_EQ(eighths, (std::vector<int>{1, 1, 1, 1, 2, 1, 1, 8}));
}

TEST(Notation, SharesABarAmongItsChords) {
    // One entry per beat: a lone chord fills all four, two take two each. So beats 6, 8 and 10 are
    // A7, Dm and Am7.
    const std::vector<Chord> beats = parseChords("D | G A7 | Dm C Am7 E |", 4);

    std::vector<int> roots;
    for (const Chord& chord : beats) roots.push_back(chord.root);
    EXPECT_EQ(roots, (std::vector<int>{2, 2, 2, 2, 7, 7, 9, 9, 2, 0, 9, 4}));
    EXPECT_EQ(beats[6].intervals, (std::vector<int>{0, 4, 7, 10}));
    EXPECT_EQ(beats[8].intervals, (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(beats[10].intervals, (std::vector<int>{0, 3, 7, 10}));
}

struct Refusal {
    const char* name;
    const char* text;
    bool chords;
    const char* message;
    // GoogleTest finds this by its name and shows the text when a case fails.
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.text; }
};

class NotationRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(NotationRefuses, NamingTheBar) {
    const Refusal& c = GetParam();
    try {
        if (c.chords)
            parseChords(c.text, 4);
        else
            parseMelody(c.text, "FC", 8);
        // Reached only if the parser threw nothing. An exception of another type passes the catch
        // and fails the test as well.
        FAIL() << "accepted " << c.text;
    } catch (const std::invalid_argument& refusal) {
        EXPECT_EQ(std::string(refusal.what()), c.message);
    }
}

// The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    BadInput, NotationRefuses,
    testing::Values(
        Refusal{"ShortBar", "FDFA dAFA | FDFA dAF |", false, "bar 2: holds 7 eighths, not 8"},
        Refusal{"LongBar", "FDFA dAFA d |", false, "bar 1: holds 9 eighths, not 8"},
        Refusal{"OpenBar", "FDFA dAFA", false, "bar 1: is not closed by |"},
        Refusal{"UnknownSign", "FDFA dAFx |", false, "bar 1: has an unknown sign 'x'"},
        Refusal{"NoLength", "d0 FDFA dAF |", false, "bar 1: has a note of no length"},
        Refusal{"OutOfRange", "c''''''' |", false, "bar 1: has a note outside the MIDI range"},
        Refusal{"ThreeChords", "D | D A G |", true,
                "bar 2: has 3 chords, which cannot share 4 beats"},
        Refusal{"EmptyBar", "D | |", true, "bar 2: has 0 chords, which cannot share 4 beats"},
        Refusal{"UnknownChord", "D | d |", true, "bar 2: has an unknown chord sign 'd'"},
        Refusal{"OpenChordBar", "D | A", true, "bar 2: is not closed by |"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
