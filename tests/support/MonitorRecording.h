// SPDX-License-Identifier: MIT
#pragma once

#include "support/RecordingMeasures.h"

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What the null sink "out" of the sound server in PULSE_SERVER played, recorded from its
// monitor with parec while a test or a bench runs, 16-bit stereo at 44.1 kHz. Each block is
// stamped with CLOCK_MONOTONIC as it arrives, from which the recording's clock can be fitted
// (support/RecordingMeasures.h).
class MonitorRecording {
public:
    static constexpr int rate = 44100;
    static constexpr int channels = 2;

    bool start();
    void stop();
    ~MonitorRecording() { stop(); }

    // The samples so far, the channels interleaved.
    std::vector<int16_t> samples() const;
    std::vector<BlockArrival> arrivals() const;
    // When the block holding the last frame that was not silent arrived, or none before
    // the first sound: no sooner than it left the server, and about 1 ms after.
    std::optional<int64_t> lastSoundNs() const;

private:
    void read(int fd);

    pid_t parec_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<BlockArrival> arrivals_;
    std::optional<int64_t> lastSoundArrived_;
};
