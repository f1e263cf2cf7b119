// SPDX-License-Identifier: MIT
#pragma once

#include "sound/MidiSynth.h"
#include "sound/MixerOutput.h"
#include "sound/SoundBank.h"
#include "sound/Warnings.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The output on SDL_mixer, with the music synthesized by FluidSynth on the mixer's music
// hook. Its constructor opens the device and its destructor closes it.
class MixerEngine final : public MixerOutput {
public:
    explicit MixerEngine(MixerSettings settings);
    ~MixerEngine() override;

    void addPlayer(int player, bool music) override;
    void removePlayer(int player) override;
    void setVolume(int player, int32_t volume) override;
    void setFile(int player, const std::string& fileName) override;
    void start(int player) override;
    void stop(int player) override;

private:
    struct Music {
        std::string name;
        const std::vector<uint8_t>* file = nullptr;
        int volume = MIX_MAX_VOLUME;
    };
    struct Effect {
        int channel = 0;
        std::string name;
        Mix_Chunk* file = nullptr;
        int volume = MIX_MAX_VOLUME;
    };

    void open();
    void openMidi();
    void close();
    // Whether the player takes this name as its new file; a refused name is warned about.
    bool takesName(const std::string& current, const std::string& fileName);
    bool haveChannel(const Effect& player);

    void setVolume(int id, Music& player, int32_t volume);
    void setFile(Music& player, const std::string& fileName);
    void start(int id, Music& player);
    void setVolume(Effect& player, int32_t volume);
    void setFile(Effect& player, const std::string& fileName);
    void start(Effect& player);
    void stop(Effect& player);

    MixerSettings settings_;
    Warnings warnings_;
    // Exists while the output is open; without it every operation is silent.
    std::unique_ptr<SoundBank> bank_;
    // Exists while the output is open and the SoundFont is loaded.
    std::unique_ptr<MidiSynth> synth_;
    std::map<int, Music> music_;
    std::map<int, Effect> effects_;
    int effectChannels_ = 0;
    // There is one synthesizer: the music player that started it last holds it.
    int musicHolder_ = -1;
};
