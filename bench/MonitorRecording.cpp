// SPDX-License-Identifier: MIT
#include "MonitorRecording.h"

#include "support/WavFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// Finds where a cry begins in a recording of the sound server and how long after a given moment it
// came. soundStartAtRecordingRate makes the template, monoOf folds the recording to the one
// channel it is compared with, and cryAfter turns the moment into a range of frames, searches it
// and turns the best frame back into a time. Both conversions use one clock fitted to the block
// arrivals, so moments and arrivals must be nanoseconds of the same clock.
std::optional<RecordingClock> clockNear(const std::vector<BlockArrival>& arrivals, int64_t ns) {
    return fitRecordingClockBetween(arrivals, MonitorRecording::rate, ns - 5'000'000'000,
                                    ns + 5'000'000'000);
}

std::optional<CryFound> cryAfter(const std::vector<float>& mono,
                                 const std::vector<BlockArrival>& arrivals,
                                 const std::vector<float>& cryStart, int64_t momentNs,
                                 int64_t fromNs, int64_t toNs) {
    // The narrower limit wins on each side: for a moment 2 s after fromNs, arrivals count from 2 s
    // before it.
    const auto clock = fitRecordingClockBetween(arrivals, MonitorRecording::rate,
                                                std::max(fromNs, momentNs - 5'000'000'000),
                                                std::min(toNs, momentNs + 5'000'000'000));
    if (!clock) return std::nullopt;
    // From 2 ms before, as the moment may be known to a millisecond only.
    const auto from = std::size_t(std::max(0.0, clock->frameAt(double(momentNs) - 2e6)));
    // Clamped because a negative frame, before the recording's start, cannot be converted to
    // std::size_t.
    const auto to = std::size_t(std::max(0.0, clock->frameAt(double(momentNs) + 250e6)));
    const auto onset = bestMatch(mono, cryStart, from, to);
    if (!onset || onset->correlation < 0.5 || onset->gain < 0.5 || onset->gain > 0.75)
        return std::nullopt;
    return CryFound{(clock->timeOf(double(onset->frame)) - double(momentNs)) / 1e6, onset->gain,
                    clock->driftPpm(MonitorRecording::rate)};
}

std::vector<float> monoOf(const std::vector<int16_t>& interleaved) {
    constexpr int channels = MonitorRecording::channels;
    // The integer division drops samples left over from an incomplete last frame.
    std::vector<float> mono(interleaved.size() / channels);
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + std::size_t(c)];
        mono[f] = sum / channels;
    }
    return mono;
}

std::vector<float> soundStartAtRecordingRate(const std::filesystem::path& wavFile, int ms) {
    constexpr int rate = MonitorRecording::rate;
    std::ifstream in(wavFile, std::ios::binary);
    const WavSummary wav = readWav({std::istreambuf_iterator<char>(in), {}});
    const std::vector<int16_t>& samples = wav.samples;
    if (wav.channels != 1 || wav.sampleRate == 0 || samples.empty())
        throw std::runtime_error(wavFile.string() + " is not a mono 16-bit WAV file");
    // Linear interpolation, near enough to the mixer's own for a match of shapes.
    const double step = double(wav.sampleRate) / rate;
    // A file at half the recording's rate has a step of 0.5, so 1000 samples give 2000 frames,
    // unless ms allows fewer.
    const std::size_t frames = std::min(std::size_t(double(samples.size()) / step),
                                        std::size_t(rate) * std::size_t(ms) / 1000);
    std::vector<float> resampled(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double position = double(i) * step;
        const auto before = std::size_t(position);
        // The last sample has no successor and is blended with itself. At step 0.5, frame 3 reads
        // position 1.5, half of sample 1 and half of sample 2.
        const auto after = std::min(before + 1, samples.size() - 1);
        const double share = position - double(before);
        resampled[i] = float(samples[before] * (1 - share) + samples[after] * share);
    }
    return resampled;
}
