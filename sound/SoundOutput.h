// SPDX-License-Identifier: MIT
#pragma once

#include "sound/MidiSynth.h"
#include "sound/OutputModule.h"
#include "sound/SoundBank.h"
#include "sound/Warnings.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

// One player's place in the output: its file, its volume on SDL_mixer's scale, and for an
// effect player its mixer channel.
struct OutputPlayer {
    bool music = false;
    int channel = 0;
    std::string name;
    int volume = MIX_MAX_VOLUME;
    const std::vector<uint8_t>* tune = nullptr;
    Mix_Chunk* sound = nullptr;
};

// The output on SDL_mixer, with the music synthesized by FluidSynth on the mixer's music
// hook. Its constructor opens the device and its destructor closes it. Used on the
// players' worker thread only.
struct SoundOutput {
    explicit SoundOutput(const OutputSettings& settings);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    OutputPlayer* addPlayer(bool music);
    void removePlayer(OutputPlayer& player);
    void setVolume(OutputPlayer& player, int32_t volume);
    void setFile(OutputPlayer& player, const std::string& fileName);
    void start(OutputPlayer& player);
    void stop(OutputPlayer& player);

private:
    void open();
    void openMidi();
    void close();
    // Whether the player takes this name as its new file; a refused name is warned about.
    bool takesName(const OutputPlayer& player, const std::string& fileName);
    bool haveChannel(const OutputPlayer& player);
    void startMusic(OutputPlayer& player);
    void startEffect(OutputPlayer& player);

    std::filesystem::path soundsDirectory_;
    std::filesystem::path soundFont_;
    Warnings warnings_;
    // Exists while the output is open; without it every operation is silent.
    std::unique_ptr<SoundBank> bank_;
    // Exists while the output is open and the SoundFont is loaded.
    std::unique_ptr<MidiSynth> synth_;
    std::list<OutputPlayer> players_;
    int effectChannels_ = 0;
    // There is one synthesizer: the music player that started it last holds it.
    const OutputPlayer* musicHolder_ = nullptr;
};
