// SPDX-License-Identifier: MIT
#pragma once

#include "sound/MidiSynth.h"
#include "sound/OutputModule.h"
#include "sound/SoundBank.h"
#include "sound/Warnings.h"

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The output on SDL_mixer, with the music synthesized by FluidSynth on the mixer's music
// hook. The SoundFont and the files stay loaded for the output's life; the device is open
// only while something plays and a short while after, so at rest the game holds no
// stream and no audio thread, and a sound server that went away is found again at the
// next sound. Used on the players' worker thread only.
class MixerOutput final : public SoundOutput {
public:
    explicit MixerOutput(const OutputSettings& settings);
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    void addPlayer(int player, bool music) override;
    void setVolume(int player, int32_t volume) override;
    void setFile(int player, const std::string& fileName) override;
    void start(int player) override;
    void stop(int player) override;
    std::optional<std::chrono::milliseconds> idle() override;

private:
    struct EffectStream;
    // One player's file, its volume on SDL_mixer's scale, and for an effect player its
    // mixer channel.
    struct Player {
        bool music = false;
        int channel = 0;
        std::string name;
        int volume = MIX_MAX_VOLUME;
        const std::vector<uint8_t>* tune = nullptr;
        Mix_Chunk* sound = nullptr;
        // On a sound server, the effect that plays on a stream of its own.
        std::unique_ptr<EffectStream> stream;
    };

    void loadSoundFont();
    // Whether SDL's audio is ready, readying it if need be; a fault is warned about once.
    bool openAudio();
    // Whether the mixer's device is open, opening it if need be; a fault is warned about
    // once.
    bool openDevice();
    bool openEffectStream(Player& player);
    void closeEffectStream(Player& player);
    // Closes every stream and SDL's audio.
    void closeDevice();
    bool deviceLost() const;
    static bool pipeWireDriver();
    bool sounding();
    // Whether this is the first fault of the device: the line it gives says what follows.
    bool firstDeviceFault();
    void tellLost();
    // Whether the player takes this name as its new file; a refused name is warned about.
    bool takesName(const Player& player, const std::string& fileName);
    void startMusic(int player);
    void startEffect(int player);

    std::filesystem::path soundsDirectory_;
    std::filesystem::path soundFont_;
    std::chrono::milliseconds restAfter_;
    Warnings warnings_;
    SoundBank bank_;
    // Exists while the SoundFont is loaded.
    std::unique_ptr<MidiSynth> synth_;
    std::vector<Player> players_;
    int effectChannels_ = 0;
    // There is one synthesizer: the music player that started it last holds it.
    int musicHolder_ = -1;

    // SDL's audio is initialised; the effects play on streams of their own.
    bool audio_ = false;
    bool effectStreams_ = false;
    // The mixer's device, for the music, is open.
    bool open_ = false;
    // SDL's number for the mixer's device, to ask whether it was lost; 0 when unknown.
    SDL_AudioDeviceID device_ = 0;
    // Buffers mixed, counted on the audio thread, to tell a server that stopped answering.
    std::atomic<uint64_t> mixed_ = 0;
    uint64_t mixedSeen_ = 0;
    std::chrono::steady_clock::time_point mixedSeenAt_;
    std::chrono::steady_clock::time_point soundedAt_;
    bool deviceFaultTold_ = false;
    bool stalledTold_ = false;
};
