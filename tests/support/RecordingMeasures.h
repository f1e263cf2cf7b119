// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the benches read from a recording of the sound server's monitor, kept apart from
// the recording itself so it can be tried on made-up signals.

// When a block of the recording reached the reader: `frames` recorded up to it, and the
// CLOCK_MONOTONIC time of its arrival.
struct BlockArrival {
    std::size_t frames = 0;
    int64_t arrivedNs = 0;
};

// The recording's clock against CLOCK_MONOTONIC: frame n left the server at
// originNs + n * nsPerFrame. The server's clock runs apart from the monotonic one by
// hundreds of ppm, which over two minutes is tens of milliseconds.
struct RecordingClock {
    double originNs = 0;
    double nsPerFrame = 0;

    double timeOf(double frame) const { return originNs + frame * nsPerFrame; }
    double frameAt(double ns) const { return (ns - originNs) / nsPerFrame; }
    // How much faster the recording's clock runs than the monotonic one, in ppm.
    double driftPpm(int rate) const { return (1e9 / rate / nsPerFrame - 1) * 1e6; }
};

// A block arrives no sooner than its last frame left the server, and now and then about
// at once; so the line under the earliest arrival of each stretch of `stretchFrames`,
// fitted by least squares and lowered until no arrival lies before it, is the clock.
// Needs arrivals from at least two stretches.
std::optional<RecordingClock> fitRecordingClock(const std::vector<BlockArrival>& arrivals, int rate,
                                                std::size_t stretchFrames);

// The same from the arrivals between two moments alone, in stretches of a quarter of a
// second. A PulseAudio null sink counts its time in whole microseconds a chunk, so its
// rate moves by hundreds of ppm whenever its chunks change size, as streams come and
// go: the clock near a moment is the one to read it by. Needs arrivals in order.
std::optional<RecordingClock> fitRecordingClockBetween(const std::vector<BlockArrival>& arrivals,
                                                       int rate, int64_t fromNs, int64_t toNs);

// Where a sound's start lies in a recording: the frame, the normalised correlation
// there, and the least-squares gain of the sound in the recording there.
struct Onset {
    std::size_t frame = 0;
    double correlation = 0;
    double gain = 0;
};

// The frame in [from, to) where `sound` best matches `recording` by normalised
// cross-correlation, or none when it does not fit in the recording there. A template of
// a periodic sound shorter than a few of its periods matches one period late about as
// well as at its start: give it one long enough that only its start fits.
std::optional<Onset> bestMatch(const std::vector<float>& recording, const std::vector<float>& sound,
                               std::size_t from, std::size_t to);

// The lengths in frames of the runs of at least `shortest` frames in [from, to) in which
// every channel of the interleaved recording is exactly zero: a server fills an underrun
// with zeros, and music under synthesis is never exactly silent for so long. With `starts`,
// the first frame of each run too.
std::vector<std::size_t> zeroRuns(const std::vector<int16_t>& interleaved, int channels,
                                  std::size_t from, std::size_t to, std::size_t shortest,
                                  std::vector<std::size_t>* starts = nullptr);
