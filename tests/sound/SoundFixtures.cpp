// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"

#include "support/WavFile.h"
#include "tools/MidiTrack.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace {

// 480 ticks a quarter note at 120 beats a minute: 960 ticks a second.
constexpr uint16_t ticksPerQuarter = 480;
constexpr double ticksPerSecond = 960;
constexpr uint8_t flute = 73;

uint32_t ticksOf(double seconds) { return uint32_t(seconds * ticksPerSecond); }

}  // namespace

std::vector<int16_t> tone(double frequency, double seconds, int16_t peak) {
    std::vector<int16_t> samples(std::size_t(seconds * fixtureRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A quarter period in, so the first sample reaches the peak exactly.
        const double phase = 2 * std::numbers::pi * frequency * double(i) / fixtureRate;
        samples[i] = int16_t(std::lround(peak * std::cos(phase)));
    }
    return samples;
}

std::vector<uint8_t> fixtureWav(const std::vector<int16_t>& samples) {
    return wavFile(samples, fixtureRate);
}

std::vector<uint8_t> fluteTune(const std::vector<FluteNote>& notes, double lengthSeconds) {
    MidiTrack track;
    track.tempo(0, 120);
    track.program(0, 0, flute);
    for (const FluteNote& note : notes)
        track.note(ticksOf(note.start), ticksOf(note.length), 0, uint8_t(note.key), 100);
    return midiFile({track}, ticksOf(lengthSeconds), ticksPerQuarter);
}

double keyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
