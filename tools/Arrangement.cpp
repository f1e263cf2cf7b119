// SPDX-License-Identifier: MIT
#include "tools/Arrangement.h"

#include "tools/MidiTrack.h"
#include "tools/Notation.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr uint32_t ticksPerQuarter = 480;
constexpr uint32_t ticksPerEighth = ticksPerQuarter / 2;
constexpr uint8_t volumeController = 7, panController = 10, reverbController = 91;

// Where a note falls in the bar and in its four-bar phrase shapes how hard it
// is played: downbeats lead, off-beats lean back, and each phrase swells
// towards its third bar before it settles into the cadence.
int shape(uint32_t tick, int beatsPerBar) {
    const uint32_t ticksPerBar = ticksPerQuarter * beatsPerBar;
    const uint32_t inBar = tick % ticksPerBar;
    int accent = -8;
    if (inBar % ticksPerQuarter == 0) {
        const uint32_t beat = inBar / ticksPerQuarter;
        accent = 0;
        if (beat == 0) accent = 12;
        if (beat * 2 == static_cast<uint32_t>(beatsPerBar)) accent = 6;
    }
    constexpr int phrase[] = {0, 3, 6, 1};
    return accent + phrase[tick / ticksPerBar % 4];
}

uint8_t velocityOf(int level, uint32_t tick, int beatsPerBar) {
    return static_cast<uint8_t>(std::clamp(level + shape(tick, beatsPerBar), 1, 127));
}

// The pitch of a pitch class in [low, low + 12).
int placed(int pitchClass, int low) { return low + ((pitchClass - low) % 12 + 12) % 12; }

// A strain read from its notation, at its place in the tune.
struct Played {
    const Strain& strain;
    std::vector<Note> melody;
    std::vector<Chord> beats;
    uint32_t start = 0;

    int level(const Voice& voice) const { return voice.velocity + strain.dynamic; }
};

void playMelody(MidiTrack& track, uint8_t channel, const Voice& voice, const Played& played,
                int beatsPerBar) {
    uint32_t tick = played.start;
    for (const Note& note : played.melody) {
        const uint32_t length = note.eighths * ticksPerEighth;
        if (note.key)
            track.note(tick, length, channel, static_cast<uint8_t>(*note.key + voice.transpose),
                       velocityOf(played.level(voice), tick, beatsPerBar));
        tick += length;
    }
}

// Strong beats take the chord's root; a strong beat that keeps the chord of
// the one before takes its fifth instead, in the same low octave.
void playBass(MidiTrack& track, uint8_t channel, const Voice& voice, const Played& played,
              int beatsPerBar) {
    constexpr int low = 36;
    for (size_t beat = 0; beat < played.beats.size(); beat += 2) {
        const Chord& chord = played.beats[beat];
        int key = placed(chord.root, low);
        const bool sameChord = beat % beatsPerBar != 0 && played.beats[beat - 2].root == chord.root;
        if (sameChord) key = placed(chord.root + 7, low);
        const uint32_t tick = played.start + beat * ticksPerQuarter;
        track.note(tick, ticksPerQuarter, channel, static_cast<uint8_t>(key + voice.transpose),
                   velocityOf(played.level(voice), tick, beatsPerBar));
    }
}

// Weak beats take the chord, short, in close position around middle C.
void playChords(MidiTrack& track, uint8_t channel, const Voice& voice, const Played& played,
                int beatsPerBar) {
    constexpr int low = 54;
    for (size_t beat = 1; beat < played.beats.size(); beat += 2) {
        const Chord& chord = played.beats[beat];
        const uint32_t tick = played.start + beat * ticksPerQuarter;
        const uint8_t velocity = velocityOf(played.level(voice), tick, beatsPerBar);
        for (int interval : chord.intervals)
            track.note(tick, ticksPerEighth, channel,
                       static_cast<uint8_t>(placed(chord.root + interval, low) + voice.transpose),
                       velocity);
    }
}

}  // namespace

std::vector<uint8_t> arrange(const Tune& tune) {
    // Bass and chords take turns on the beats, and channel 10 would be drums.
    if (tune.beatsPerBar % 2 != 0)
        throw std::invalid_argument("a bar needs an even count of beats");
    if (tune.voices.size() > 9) throw std::invalid_argument("a tune has at most nine voices");
    const int eighthsPerBar = tune.beatsPerBar * 2;
    std::vector<Played> strains;
    uint32_t end = 0;
    for (const Strain& strain : tune.form) {
        Played played{strain, parseMelody(strain.melody, tune.sharps, eighthsPerBar),
                      parseChords(strain.chords, tune.beatsPerBar), end};
        int eighths = 0;
        for (const Note& note : played.melody) eighths += note.eighths;
        if (eighths != static_cast<int>(played.beats.size()) * 2)
            throw std::invalid_argument("a strain's melody and chords differ in length");
        end += eighths * ticksPerEighth;
        strains.push_back(std::move(played));
    }

    std::vector<MidiTrack> tracks(1 + tune.voices.size());
    tracks[0].name(tune.title);
    tracks[0].timeSignature(0, tune.beatsPerBar);
    tracks[0].tempo(0, tune.beatsPerMinute);
    for (size_t i = 0; i < tune.voices.size(); ++i) {
        const Voice& voice = tune.voices[i];
        MidiTrack& track = tracks[i + 1];
        const auto channel = static_cast<uint8_t>(i);
        track.name(voice.name);
        track.program(0, channel, voice.program);
        track.controller(0, channel, volumeController, 100);
        track.controller(0, channel, panController, voice.pan);
        track.controller(0, channel, reverbController, 40);
        for (const Played& played : strains) {
            switch (voice.part) {
                case Voice::Part::Double:
                    if (!played.strain.doubled) break;
                    [[fallthrough]];
                case Voice::Part::Melody:
                    playMelody(track, channel, voice, played, tune.beatsPerBar);
                    break;
                case Voice::Part::Bass:
                    playBass(track, channel, voice, played, tune.beatsPerBar);
                    break;
                case Voice::Part::Chords:
                    playChords(track, channel, voice, played, tune.beatsPerBar);
                    break;
            }
        }
    }
    return midiFile(tracks, end, ticksPerQuarter);
}
