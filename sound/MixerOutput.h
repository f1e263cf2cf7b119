// SPDX-License-Identifier: MIT
#pragma once

#include "sound/MixerAudio.h"

#include <cstdint>
#include <memory>
#include <string>

// The sound output behind MixerAudio: SDL_mixer, FluidSynth and the sound files. It lives
// in the module brelmoor_mixer, so the game starts without loading those libraries, and
// MixerAudio makes, calls and destroys it on its worker thread only.
class MixerOutput {
public:
    virtual ~MixerOutput() = default;

    // The players by the numbers MixerAudio gives them; each effect player gets a mixer
    // channel of its own, and all music players share the one synthesizer.
    virtual void addPlayer(int player, bool music) = 0;
    // Stops the player first.
    virtual void removePlayer(int player) = 0;

    virtual void setVolume(int player, int32_t volume) = 0;
    virtual void setFile(int player, const std::string& fileName) = 0;
    virtual void start(int player) = 0;
    virtual void stop(int player) = 0;
};

// The one function of the module, found by name: it opens the output. When the device,
// a file or the SoundFont is missing, the output warns and goes on without that sound.
extern "C" void brelmoorOpenMixer(const MixerSettings& settings,
                                  std::unique_ptr<MixerOutput>& output);
using OpenMixerFunction = void (*)(const MixerSettings&, std::unique_ptr<MixerOutput>&);
inline constexpr const char* openMixerName = "brelmoorOpenMixer";
