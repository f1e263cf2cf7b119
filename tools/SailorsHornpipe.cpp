// SPDX-License-Identifier: MIT
#include "tools/Tunes.h"

// The traditional hornpipe in D, played AABB. Every strain ends with a beat of
// pickup into the next, and the last one leads back into the first bar, so
// the game's repeat goes round without a seam.
Tune sailorsHornpipe() {
    const std::string a =
        "FDFA dAFA | GEGc ecGc | FDFA dAFA | BdcA d2AG |"
        "FDFA dAFA | GEGc ecGc | fdec dBcA |";
    const std::string aChords = "D | A7 | D | G A D D | D | A7 | D A G A | D |";
    const std::string b =
        "fagf edcB | Aceg fedc | dfaf gece | bgec d2ag |"
        "fagf edcB | Aceg fedc | afge fdec |";
    const std::string bChords = "D A | A7 D | D A7 | G A D D | D A | A7 D | D A7 D A7 | D |";
    const std::string backToA = " d2A2 D2AG |";
    const std::string onToB = " d2A2 d2ag |";

    return Tune{
        .title = "The Sailor's Hornpipe",
        .beatsPerMinute = 116,
        .beatsPerBar = 4,
        .sharps = "FC",
        .voices = {{"Fiddle", Voice::Part::Melody, 40, 0, 84, 56},
                   {"Accordion", Voice::Part::Double, 21, 0, 68, 80},
                   {"Bass", Voice::Part::Bass, 32, 0, 78, 64},
                   {"Piano", Voice::Part::Chords, 0, 0, 66, 44}},
        .form = {{a + backToA, aChords, 0, false},
                 {a + onToB, aChords, 4, true},
                 {b + onToB, bChords, 2, false},
                 {b + backToA, bChords, 6, true}},
    };
}
