// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// By default the game's own files, found beside its bin/ folder as the build laid them out:
// in the build tree and in an installed tree wherever moved, never in the working directory.
struct SoundSettings {
    SoundSettings();
    std::filesystem::path soundsDirectory;
    std::filesystem::path soundFont;  // the one the build chose
    std::filesystem::path mixerModule;
    // The device stays open this long after the last sound: longer than the pause between
    // two cries, short enough for the server to let its device sleep soon after.
    std::chrono::milliseconds restAfter{1500};
};

// The output, in the module brelmoor_mixer with SDL and FluidSynth, so the game starts
// without loading those libraries. Called on the sound's thread only.
enum class PlayerKind { Music, Effect };

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // The two players' four operations, as SoundPlayer describes them.
    virtual void setVolume(PlayerKind player, int32_t volume) = 0;
    virtual void setFile(PlayerKind player, const std::string& name) = 0;
    virtual void start(PlayerKind player) = 0;
    virtual void stop(PlayerKind player) = 0;
    // Asked whenever nothing is queued, and again after the time it returns, to close the
    // device once all has been quiet a while and to notice a lost one; none once closed.
    virtual std::optional<std::chrono::milliseconds> idle() = 0;
};

// The module's one symbol. The output loads the SoundFont, warning of what is missing, and
// opens the device only when a sound starts; it is never null.
extern "C" SoundOutput* brelmoorMakeOutput(const SoundSettings& settings);
inline constexpr const char* makeOutputName = "brelmoorMakeOutput";
using MakeOutputFunction = SoundOutput* (*)(const SoundSettings&);
