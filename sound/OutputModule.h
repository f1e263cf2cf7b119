// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// By default the game's own files, found from its bin/ folder wherever the tree was moved,
// never from the working directory.
struct SoundSettings {
    SoundSettings();
    std::filesystem::path soundsDirectory;
    std::filesystem::path soundFont;  // the one the build chose
    std::filesystem::path mixerModule;
    // The device stays open this long after the last sound: longer than the pause between
    // two cries, short enough for the server to let its device sleep soon after.
    std::chrono::milliseconds restAfter{1500};
};

enum class PlayerKind { Music, Effect };

// The output on SDL's audio and FluidSynth, in a module of its own so that the game starts
// without loading those libraries. The sound's thread makes every call.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // SoundPlayer's four operations.
    virtual void setVolume(PlayerKind player, int32_t volume) = 0;
    virtual void setFile(PlayerKind player, const std::string& name) = 0;
    virtual void start(PlayerKind player) = 0;
    virtual void stop(PlayerKind player) = 0;
    // Asked whenever nothing is queued, and again after the time it returns, to close the
    // device once all has been quiet a while and to notice a lost one; none once closed.
    virtual std::optional<std::chrono::milliseconds> idle() = 0;
};

// The module's entry, found by its name, never null. The device opens only when a sound starts.
extern "C" SoundOutput* brelmoorMakeOutput(const SoundSettings& settings);

// The output's format, which the cry is decoded to and the synthesizer renders: signed
// 16-bit samples in the machine's byte order, interleaved stereo.
inline constexpr int outputRate = 44100;
inline constexpr int outputChannels = 2;
// A WAV file's bytes decoded to the output's format, or why they cannot be played; the
// module's own, which the WAV fuzzer links.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, std::vector<uint8_t>& samples);
