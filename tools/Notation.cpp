// SPDX-License-Identifier: MIT
#include "tools/Notation.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace {

// Reads melodies and chord lines into numbers, in one pass over the characters. parseMelody()
// emits a note as soon as its sign, octave marks and length are read, and checks the count of
// eighths at each bar line. parseChords() has to hold a bar's chords back until its bar line,
// since only then is their share of the beats known. Both look letters up through semitoneOf() and
// report errors through refuse(), with bars counted from 1.
constexpr std::string_view letters = "CDEFGAB";
// Indexed by the position in `letters`, so the two must keep the same order: F is at 3 and gives
// 5.
constexpr int naturalSemitones[] = {0, 2, 4, 5, 7, 9, 11};

// Takes either case and returns -1 for anything but A to G; callers that care about case test it
// themselves.
int semitoneOf(char letter) {
    const size_t index = letters.find(static_cast<char>(std::toupper(letter)));
    if (index == std::string_view::npos) return -1;
    return naturalSemitones[index];
}

[[noreturn]] void refuse(int bar, const std::string& what) {
    throw std::invalid_argument("bar " + std::to_string(bar) + ": " + what);
}

bool isDigit(std::string_view text, size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

}  // namespace

std::vector<Note> parseMelody(std::string_view text, std::string_view sharps, int eighthsPerBar) {
    std::vector<Note> notes;
    int bar = 1;
    int eighthsInBar = 0;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at++];
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c == '|') {
            if (eighthsInBar != eighthsPerBar)
                refuse(bar, "holds " + std::to_string(eighthsInBar) + " eighths, not " +
                                std::to_string(eighthsPerBar));
            ++bar;
            eighthsInBar = 0;
            continue;
        }
        Note note;
        if (c != 'z') {
            const int semitone = semitoneOf(c);
            if (semitone < 0) refuse(bar, std::string("has an unknown sign '") + c + "'");
            // With F among the sharps, "f," is 72 + 5, raised to 78, then lowered by the comma to
            // 66. The sharps must be given as capitals, because the letter is raised to one before
            // the search.
            int key = (std::islower(static_cast<unsigned char>(c)) ? 72 : 60) + semitone;
            if (sharps.find(static_cast<char>(std::toupper(c))) != std::string_view::npos) ++key;
            for (; at < text.size() && (text[at] == '\'' || text[at] == ','); ++at)
                key += text[at] == '\'' ? 12 : -12;
            // Tested after the last octave mark, and before the cast to eight bits could hide an
            // overflow.
            if (key < 0 || key > 127) refuse(bar, "has a note outside the MIDI range");
            note.key = static_cast<uint8_t>(key);
        }
        if (isDigit(text, at)) {
            // Replaces the default of 1 so the digits build up from nothing: "12" gives 1, then 1
            // * 10 + 2.
            note.eighths = 0;
            while (isDigit(text, at)) note.eighths = note.eighths * 10 + (text[at++] - '0');
            if (note.eighths == 0) refuse(bar, "has a note of no length");
        }
        eighthsInBar += note.eighths;
        notes.push_back(note);
    }
    // The final bar needs its | as well, since bars are checked only there.
    if (eighthsInBar != 0) refuse(bar, "is not closed by |");
    return notes;
}

std::vector<Chord> parseChords(std::string_view text, int beatsPerBar) {
    std::vector<Chord> beats;
    std::vector<Chord> bar;
    int barNumber = 1;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at++];
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c == '|') {
            // The test for an empty bar comes first, as it keeps the remainder from dividing by
            // zero.
            if (bar.empty() || beatsPerBar % static_cast<int>(bar.size()) != 0)
                refuse(barNumber, "has " + std::to_string(bar.size()) +
                                      " chords, which cannot share " + std::to_string(beatsPerBar) +
                                      " beats");
            // In a bar of four beats "D A7 |" gives two beats each: D, D, A7, A7.
            const int beatsEach = beatsPerBar / static_cast<int>(bar.size());
            for (const Chord& chord : bar) beats.insert(beats.end(), beatsEach, chord);
            bar.clear();
            ++barNumber;
            continue;
        }
        const int root = semitoneOf(c);
        if (root < 0 || !std::isupper(static_cast<unsigned char>(c)))
            refuse(barNumber, std::string("has an unknown chord sign '") + c + "'");
        // Starts as a major triad; m lowers the third and 7 adds a minor seventh, so Am7 has root
        // 9 and intervals 0, 3, 7, 10. The m must come first: in "D7m" it is read as a new chord
        // and refused.
        Chord chord{root, {0, 4, 7}};
        if (at < text.size() && text[at] == 'm') {
            chord.intervals[1] = 3;
            ++at;
        }
        if (at < text.size() && text[at] == '7') {
            chord.intervals.push_back(10);
            ++at;
        }
        bar.push_back(chord);
    }
    if (!bar.empty()) refuse(barNumber, "is not closed by |");
    return beats;
}
