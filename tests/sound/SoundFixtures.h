// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Small sound files of our own for the tests, so they need none of the game's files.

constexpr int fixtureRate = 44100;

// A sine tone as 16-bit samples at the fixture rate.
std::vector<int16_t> tone(double frequency, double seconds, int16_t peak);
// A mono 16-bit PCM WAV file at the fixture rate, the rate the mixer plays at, so the
// samples reach the output unchanged but for the volume.
std::vector<uint8_t> fixtureWav(const std::vector<int16_t>& samples);

struct FluteNote {
    int key;  // 69 is the A at 440 Hz
    double start;
    double length;
};
// A one-track MIDI file in seconds, played on the flute, whose sound is almost a pure
// tone, so a test can tell tunes apart by pitch. The file lasts lengthSeconds.
std::vector<uint8_t> fluteTune(const std::vector<FluteNote>& notes, double lengthSeconds);
// The frequency of a MIDI key.
double keyFrequency(int key);

// Files a hostile player might put in place of the game's own.
// A MIDI file of this many tracks, each holding these events.
std::vector<uint8_t> midiOfTracks(uint16_t count, const std::vector<uint8_t>& events);
// A MIDI file of notes of key 0 to 127 in turn, each started by running status after the
// first, this many ticks apart; the track lasts a quarter after the last.
std::vector<uint8_t> runningNotes(int count, uint8_t ticksApart);
// A mono MS ADPCM WAV file at this rate, of this many bytes of silent blocks.
std::vector<uint8_t> msAdpcmWav(uint32_t rate, uint32_t dataBytes);

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
