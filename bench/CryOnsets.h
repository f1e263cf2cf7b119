// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

// What a PulseAudio sink played, recorded from its monitor with parec while the bench
// runs. Each block is stamped with CLOCK_MONOTONIC as it arrives, so a sample's time can
// be told: the earliest-arriving blocks bound when their samples left the server.
class MonitorRecording {
public:
    static constexpr int rate = 44100;

    // Starts parec on the monitor of the sink "out" of the server in PULSE_SERVER.
    bool start();
    void stop();
    ~MonitorRecording() { stop(); }

    const std::vector<int16_t>& samples() const { return samples_; }
    // The CLOCK_MONOTONIC time at which the sample left the server, from the blocks
    // that arrived within a few seconds of `near`.
    int64_t timeOf(std::size_t sample, int64_t near) const;

private:
    struct Block {
        std::size_t end;  // samples recorded up to its arrival
        int64_t arrived;
    };
    void read(int fd);

    pid_t parec_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<Block> blocks_;
};

// The cry's samples at the recording's rate, from the game's WAV file (16-bit mono PCM);
// throws std::runtime_error when the file is not one.
std::vector<int16_t> cryAtRecordingRate(const std::filesystem::path& wavFile);

// For each moment, the milliseconds until the cry's first sample left the server: where
// the start of the cry best matches the recording (normalised cross-correlation) within
// the 300 ms after the moment, over the music. A moment without a match is left out.
std::vector<double> cryDelaysMs(const MonitorRecording& recording, const std::vector<int16_t>& cry,
                                const std::vector<int64_t>& moments);
