// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// What SDL's disk driver wrote: the mixer's output in real time, one channel of it
// (the fixtures are mono, so both channels are the same).
class Recording {
public:
    static Recording read(const std::filesystem::path& rawFile);

    std::size_t size() const { return samples_.size(); }
    double seconds() const { return double(samples_.size()) / rate; }
    // The samples from one time to another, in seconds from the recording's start,
    // cut to the recording.
    std::span<const int16_t> between(double from, double to) const;
    // The time of the first sample that is not silent, or -1 when all are.
    double firstSound() const;
    // The time of the last sample that is not silent, or -1 when all are.
    double lastSound() const;

    static constexpr int rate = 44100;

private:
    std::vector<int16_t> samples_;
};

int peak(std::span<const int16_t> samples);
// The largest sample that silence follows at once: a sound cut off mid-waveform shows as
// a step from a loud sample to zero, one that fades out as a step of almost nothing.
int largestStepToSilence(std::span<const int16_t> samples);
// The amplitude of the sine at this frequency in the samples (Goertzel's filter).
double toneLevel(std::span<const int16_t> samples, double frequency);

// The peak of each millisecond of the samples above 16 kHz, in dB below full scale: the
// band where a cut in the waveform shows as a click, while music has little there.
std::vector<double> clickBandPeaks(std::span<const int16_t> samples);
// The 99.9th percentile of such peaks, which a click rises far above.
double percentile999(std::vector<double> peaks);
