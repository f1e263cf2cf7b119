// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundSettings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The sound output, in the module brelmoor_mixer with SDL_mixer and FluidSynth, so the game
// starts without loading those libraries. Called on the players' worker thread only.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Players are numbered from 0. Each effect player has a mixer channel of its own; the
    // music players share the one synthesizer.
    virtual void addPlayer(int player, bool music) = 0;
    // The players' four operations, as SoundPlayer describes them.
    virtual void setVolume(int player, int32_t volume) = 0;
    virtual void setFile(int player, const std::string& name) = 0;
    virtual void start(int player) = 0;
    virtual void stop(int player) = 0;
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
