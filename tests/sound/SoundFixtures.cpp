// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

namespace {

void put(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}
void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void putBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}
void putNumber(std::vector<uint8_t>& out, uint32_t value) {
    std::vector<uint8_t> groups{uint8_t(value & 0x7f)};
    while (value >>= 7) groups.push_back(uint8_t(0x80 | (value & 0x7f)));
    out.insert(out.end(), groups.rbegin(), groups.rend());
}

// 480 ticks a quarter note at 120 beats a minute: 960 ticks a second.
constexpr int ticksPerSecond = 960;
constexpr uint8_t flute = 73;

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

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    put(out, "RIFF");
    putLittle(out, 36 + dataBytes, 4);
    put(out, "WAVEfmt ");
    putLittle(out, 16, 4);
    putLittle(out, 1, 2);  // PCM
    putLittle(out, 1, 2);  // mono
    putLittle(out, fixtureRate, 4);
    putLittle(out, fixtureRate * 2, 4);
    putLittle(out, 2, 2);
    putLittle(out, 16, 2);
    put(out, "data");
    putLittle(out, dataBytes, 4);
    for (const int16_t s : samples) putLittle(out, uint16_t(s), 2);
    return out;
}

std::vector<uint8_t> midiFile(const std::vector<Note>& notes, double lengthSeconds) {
    struct Event {
        uint32_t tick;
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events{{0, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}}, {0, {0xc0, flute}}};
    for (const Note& note : notes) {
        const auto on = uint32_t(note.start * ticksPerSecond);
        const auto off = uint32_t((note.start + note.length) * ticksPerSecond);
        events.push_back({on, {0x90, uint8_t(note.key), 100}});
        events.push_back({off, {0x80, uint8_t(note.key), 0}});
    }
    // Stable, so a note that ends where the next begins is released first.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    events.push_back({uint32_t(lengthSeconds * ticksPerSecond), {0xff, 0x2f, 0x00}});

    std::vector<uint8_t> track;
    uint32_t now = 0;
    for (const Event& event : events) {
        putNumber(track, event.tick - now);
        now = event.tick;
        track.insert(track.end(), event.bytes.begin(), event.bytes.end());
    }
    std::vector<uint8_t> out;
    put(out, "MThd");
    putBig(out, 6, 4);
    putBig(out, 0, 2);
    putBig(out, 1, 2);
    putBig(out, 480, 2);
    put(out, "MTrk");
    putBig(out, uint32_t(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

double keyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
