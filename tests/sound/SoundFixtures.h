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

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
