// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// WAV files for the tests and the benchmarks, which check the game's cry and write tones
// of their own.

// A mono 16-bit PCM WAV file of these samples.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, uint32_t sampleRate);

// What a structural read of a RIFF/WAVE file finds.
struct WavSummary {
    uint16_t format = 0;  // 1 is integer PCM
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint32_t frames = 0;
    int peak = 0;                  // largest sample magnitude, 16-bit files only
    std::vector<int16_t> samples;  // 16-bit files only, the channels interleaved
};

// Walks the chunks and throws std::runtime_error naming the first fault: a
// RIFF size that disagrees with the file, a missing or short fmt chunk, rates
// that contradict each other, or a data chunk that runs past the file or
// splits a frame.
WavSummary readWav(const std::vector<uint8_t>& bytes);
