// SPDX-License-Identifier: MIT
#include "tools/Tunes.h"

// The traditional shanty in D dorian, verse and chorus twice, the
// fiddle joining an octave up the second time round.
Tune drunkenSailor() {
    const std::string verse =
        "A2AA A2AA | A2D2 F2A2 | G2GG G2GG | G2C2 E2G2 |"
        "A2AA A2AA | A2B2 c2d2 | c2A2 G2E2 | D4 D4 |";
    const std::string chorus =
        "A4 A4 | A2D2 F2A2 | G4 G4 | G2C2 E2G2 |"
        "A4 A4 | A2B2 c2d2 | c2A2 G2E2 | D4 D4 |";
    const std::string chords = "Dm | Dm | C | C | Dm | Dm | C | Dm |";

    return Tune{
        .title = "What Shall We Do with the Drunken Sailor",
        .beatsPerMinute = 112,
        .beatsPerBar = 4,
        .sharps = "",
        .voices = {{"Accordion", Voice::Part::Melody, 21, 0, 84, 60},
                   {"Fiddle", Voice::Part::Double, 40, 12, 64, 84},
                   {"Tuba", Voice::Part::Bass, 58, 0, 76, 64},
                   {"Guitar", Voice::Part::Chords, 25, 0, 68, 44}},
        .form = {{verse, chords, 0, false},
                 {chorus, chords, 4, false},
                 {verse, chords, 4, true},
                 {chorus, chords, 8, true}},
    };
}
