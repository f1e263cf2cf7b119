// SPDX-License-Identifier: MIT
#pragma once

#include "support/MonitorRecording.h"
#include "support/RecordingMeasures.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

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
