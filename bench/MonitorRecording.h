// SPDX-License-Identifier: MIT
#pragma once

#include "support/RecordingMeasures.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// What a PulseAudio sink played, recorded from its monitor with parec while a bench runs.
// Each block is stamped with CLOCK_MONOTONIC as it arrives, from which the recording's
// clock is fitted near each moment read (tests/support/RecordingMeasures.h).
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

// The recording's clock fitted from the arrivals within 5 s of a moment.
std::optional<RecordingClock> clockNear(const std::vector<BlockArrival>& arrivals, int64_t ns);

// Where the cry starts in the 250 ms after a moment: the frame where the cry's start best
// matches the recording, taken only with a correlation of 0.5 or more and the gain the
// mixer gives the cry (81/128, so 0.5 to 0.75). The delay is read by the clock fitted
// within 5 s of the moment and between `fromNs` and `toNs`, while the stream that plays
// the cry plays, as the sink's rate changes when streams come and go.
struct CryFound {
    double delayMs = 0, gain = 0, driftPpm = 0;
};
inline constexpr int cryTemplateMs = 100;
std::optional<CryFound> cryAfter(const std::vector<float>& mono,
                                 const std::vector<BlockArrival>& arrivals,
                                 const std::vector<float>& cryStart, int64_t momentNs,
                                 int64_t fromNs, int64_t toNs);

// The channels' mean of an interleaved recording.
std::vector<float> monoOf(const std::vector<int16_t>& interleaved);

// The first `ms` of a 16-bit mono WAV file at the recording's rate; throws
// std::runtime_error when the file is not one.
std::vector<float> soundStartAtRecordingRate(const std::filesystem::path& wavFile, int ms);
