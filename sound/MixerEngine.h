// SPDX-License-Identifier: MIT
#pragma once

#include "sound/MidiSynth.h"
#include "sound/MixerAudio.h"
#include "sound/SoundBank.h"
#include "sound/SoundWorker.h"
#include "sound/Warnings.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the worker thread knows of one music player.
struct MusicState {
    std::string name;
    const std::vector<uint8_t>* file = nullptr;
    int volume = MIX_MAX_VOLUME;
};

// What the worker thread knows of one effect player.
struct EffectState {
    int channel = 0;
    std::string name;
    Mix_Chunk* file = nullptr;
    int volume = MIX_MAX_VOLUME;
};

// The SDL_mixer side of MixerAudio. Its constructor and post() may be called from any
// thread; the player operations run on the worker thread only, through post().
class MixerEngine {
public:
    explicit MixerEngine(MixerSettings settings);
    // Carries out what the players asked for, then closes the output.
    ~MixerEngine();

    void post(std::function<void()> task) { worker_.post(std::move(task)); }
    void waitUntilIdle() { worker_.waitUntilIdle(); }

    void setVolume(MusicState& player, int32_t volume);
    void setFile(MusicState& player, const std::string& fileName);
    void start(MusicState& player);
    void stop(MusicState& player);

    void setVolume(EffectState& player, int32_t volume);
    void setFile(EffectState& player, const std::string& fileName);
    void start(EffectState& player);
    void stop(EffectState& player);

private:
    void open();
    void openMidi();
    void close();
    // Whether the player takes this name as its new file; a refused name is warned about.
    bool takesName(const std::string& current, const std::string& fileName);
    bool haveChannel(const EffectState& player);

    MixerSettings settings_;
    Warnings warnings_;
    // Exists while the output is open; without it every operation is silent.
    std::unique_ptr<SoundBank> bank_;
    // Exists while the output is open and the SoundFont is loaded.
    std::unique_ptr<MidiSynth> synth_;
    // There is one synthesizer: the music player that started it last holds it.
    const MusicState* musicHolder_ = nullptr;
    // Last, so the thread ends before anything it uses goes.
    SoundWorker worker_;
};
