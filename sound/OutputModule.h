// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundSettings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The sound output, in the module brelmoor_mixer with SDL_mixer and FluidSynth, so the game
// starts without loading those libraries. Called on the players' worker thread only.
enum class PlayerKind { Music, Effect };

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // The two players' four operations, as SoundPlayer describes them.
    virtual void setVolume(PlayerKind player, int32_t volume) = 0;
    virtual void setFile(PlayerKind player, const std::string& name) = 0;
    virtual void start(PlayerKind player) = 0;
    virtual void stop(PlayerKind player) = 0;
    // Called whenever the worker has nothing queued, and again after the time it returns:
    // the output closes its device once all has been quiet for a while, and notices a lost
    // device. Nothing means the device is closed.
    virtual std::optional<std::chrono::milliseconds> idle() = 0;
};

// The module's one symbol. The output loads the SoundFont, warning of what is missing, but
// opens the device only when a sound starts; it is never null.
extern "C" SoundOutput* brelmoorMakeOutput(const SoundSettings& settings);

inline constexpr const char* makeOutputName = "brelmoorMakeOutput";
using MakeOutputFunction = SoundOutput* (*)(const SoundSettings&);
