// SPDX-License-Identifier: MIT
#pragma once

#include "tools/RecordingMeasures.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What a PulseAudio sink played, recorded from its monitor with parec while a bench runs.
// Each block is stamped with CLOCK_MONOTONIC as it arrives, from which the recording's
// clock is fitted (tools/RecordingMeasures.h).
class MonitorRecording {
public:
    static constexpr int rate = 44100;
    static constexpr int channels = 2;

    // Starts parec on the monitor of the sink "out" of the server in PULSE_SERVER.
    bool start();
    void stop();
    ~MonitorRecording() { stop(); }

    // The samples so far, the channels interleaved.
    std::vector<int16_t> samples() const;
    std::optional<RecordingClock> clock() const;
    // The CLOCK_MONOTONIC time at which the last frame that was not silent left the
    // server, or none before the first sound.
    std::optional<int64_t> lastSoundNs() const;

private:
    void read(int fd);

    pid_t parec_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<BlockArrival> arrivals_;
    std::optional<std::size_t> lastSoundFrame_;
};

// The channels' mean of an interleaved recording.
std::vector<float> monoOf(const std::vector<int16_t>& interleaved);

// The first `ms` of a 16-bit mono WAV file at the recording's rate; throws
// std::runtime_error when the file is not one.
std::vector<float> soundStartAtRecordingRate(const std::filesystem::path& wavFile, int ms);
