// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The sound output in the module brelmoor_mixer, which holds SDL_mixer, FluidSynth and the
// sound files, so the game starts without loading those libraries. The front makes every
// call on its worker thread, one at a time.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Players are numbered by the front from 0. Each effect player gets a mixer channel
    // of its own; all music players share the one synthesizer.
    virtual void addPlayer(int player, bool music) = 0;
    // The players' four operations, as SoundPlayer describes them.
    virtual void setVolume(int player, int32_t volume) = 0;
    virtual void setFile(int player, const std::string& name) = 0;
    virtual void start(int player) = 0;
    virtual void stop(int player) = 0;
    // Called whenever the worker has nothing queued, and again after the time it returns:
    // the output closes its device once all has been quiet for a while, and notices a
    // lost device. Nothing means the device is closed and nothing need be looked at.
    virtual std::optional<std::chrono::milliseconds> idle() = 0;
};

struct OutputSettings {
    std::filesystem::path soundsDirectory;
    std::filesystem::path soundFont;
    // How long the device stays open after the last sound has ended.
    std::chrono::milliseconds restAfter{0};
};

// The module's one symbol, found by this name. The output loads the SoundFont and warns
// about what is missing, but opens the device only when a sound starts; it is never null.
extern "C" SoundOutput* brelmoorMakeOutput(const OutputSettings& settings);

inline constexpr const char* makeOutputName = "brelmoorMakeOutput";
using MakeOutputFunction = SoundOutput* (*)(const OutputSettings&);
