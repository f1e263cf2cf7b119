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

// A fraction of a tick is dropped: 0.5 seconds gives 480 ticks, but 0.001 seconds gives 0.96 and
// so 0.
uint32_t ticksOf(double seconds) { return uint32_t(seconds * ticksPerSecond); }

}  // namespace

std::vector<int16_t> tone(double frequency, double seconds, int16_t peak) {
    std::vector<int16_t> samples(std::size_t(seconds * fixtureRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A quarter period in, so the first sample reaches the peak exactly.
        const double phase = 2 * std::numbers::pi * frequency * double(i) / fixtureRate;
        // Rounded to the nearest step, since a plain cast would pull each sample towards zero.
        samples[i] = int16_t(std::lround(peak * std::cos(phase)));
    }
    return samples;
}

std::vector<uint8_t> fixtureWav(const std::vector<int16_t>& samples) {
    return wavFile(samples, fixtureRate);
}

std::vector<uint8_t> fluteTune(const std::vector<FluteNote>& notes, double lengthSeconds) {
    MidiTrack track;
    // ticksOf holds only at this tempo, set from tick 0 on, so a change here needs one in
    // ticksPerSecond too.
    track.tempo(0, 120);
    track.program(0, 0, flute);
    for (const FluteNote& note : notes)
        track.note(ticksOf(note.start), ticksOf(note.length), 0, uint8_t(note.key), 100);
    return midiFile({track}, ticksOf(lengthSeconds), ticksPerQuarter);
}

// Twelve keys double the frequency: key 57 is 12 below 69, so 440 is halved to 220.
double keyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

std::vector<uint8_t> midiOfTracks(uint16_t count, const std::vector<uint8_t>& events) {
    std::vector<uint8_t> file = midiHeader(1, count, ticksPerQuarter);
    // Built once and appended count times, so the tracks are identical and each chunk carries its
    // own length.
    const auto track = trackChunk(events);
    for (int i = 0; i < count; ++i) file.insert(file.end(), track.begin(), track.end());
    return file;
}

std::vector<uint8_t> runningNotes(int count, uint8_t ticksApart) {
    // A delta time of 0, then note-on for channel 0, the one status byte that the notes after it
    // share.
    std::vector<uint8_t> events{0x00, 0x90};
    for (int i = 0; i < count; ++i) {
        // The first note's delta time already stands before the status byte. ticksApart has to
        // stay below 128, as a set top bit would make the next byte part of the delta time.
        if (i > 0) events.push_back(ticksApart);
        events.insert(events.end(), {uint8_t(i % 128), 100});
    }
    // The delta time 0x83 0x60 is 3 * 128 + 96 = 480 ticks, one quarter. Controller 123 then
    // silences the notes, none of which has a note-off, and 0xff 0x2f 0x00 ends the track.
    events.insert(events.end(), {0x83, 0x60, 0xb0, 123, 0, 0x00, 0xff, 0x2f, 0x00});
    return midiOfTracks(1, events);
}

std::vector<uint8_t> msAdpcmWav(uint32_t rate, uint32_t dataBytes) {
    std::vector<uint8_t> file;
    // WAV fields are little-endian, so the low byte goes first: 500 in two bytes is 0xf4 0x01.
    const auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(uint8_t(value >> (8 * i)));
    };
    const auto name = [&](const char* id) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(id[i]));
    };
    constexpr uint16_t blockAlign = 256;
    // Each block starts with 7 bytes holding two samples, then two samples a byte.
    constexpr uint16_t samplesPerBlock = (blockAlign - 7) * 2 + 2;
    constexpr int16_t coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                            {240, 0}, {460, -208}, {392, -232}};
    name("RIFF");
    // The RIFF size leaves out its own 8 bytes: "WAVE", the fmt chunk's header and its 50 bytes,
    // the data chunk's header, and the data.
    put(4 + 8 + 50 + 8 + dataBytes, 4);
    name("WAVE");
    name("fmt ");
    // 16 bytes of common fields, 2 for the size of the extension, and the extension's 32: samples
    // per block, the number of pairs, and seven pairs of 4 bytes.
    put(50, 4);
    put(2, 2);  // MS ADPCM
    put(1, 2);
    put(rate, 4);
    // Average bytes a second. A block of 256 bytes holds 249 * 2 + 2 = 500 samples, so a rate of
    // 44100 gives 22579.
    put(rate * blockAlign / samplesPerBlock, 4);
    put(blockAlign, 2);
    put(4, 2);
    put(32, 2);
    put(samplesPerBlock, 2);
    put(7, 2);
    for (const auto& pair : coefficients) {
        // The cast keeps the two's complement bits: -256 becomes 0xff00 and is written as 0x00
        // 0xff.
        put(uint16_t(pair[0]), 2);
        put(uint16_t(pair[1]), 2);
    }
    name("data");
    put(dataBytes, 4);
    // The delta is 16 bits wide with its low byte at offset 1 of a block, so bytes 1, 257, 513 and
    // so on are 16.
    for (uint32_t at = 0; at < dataBytes; ++at) {
        // Each block's header: predictor 0, and a delta of 16.
        file.push_back(at % blockAlign == 1 ? 16 : 0);
    }
    return file;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
