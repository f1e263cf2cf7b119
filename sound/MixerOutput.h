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
#include <optional>
#include <string>
#include <vector>

// The output on SDL_mixer, the music synthesized by FluidSynth on the mixer's music hook.
// The SoundFont and the files stay loaded; the device is open only while something plays
// and a short while after, so at rest the game holds no stream and no audio thread, and a
// sound server that went away is found again at the next sound. Worker thread only.
class MixerOutput final : public SoundOutput {
public:
    explicit MixerOutput(const SoundSettings& settings);
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    void setVolume(PlayerKind kind, int32_t volume) override;
    void setFile(PlayerKind kind, const std::string& fileName) override;
    void start(PlayerKind kind) override;
    void stop(PlayerKind kind) override;
    std::optional<std::chrono::milliseconds> idle() override;

private:
    struct EffectStream;
    struct MusicFeed;
    class MusicHook;
    struct Player {
        std::string name;
        int volume = MIX_MAX_VOLUME;
    };
    struct Music : Player {
        const std::vector<uint8_t>* tune = nullptr;
        bool playing = false;
    };
    struct Effect : Player {
        std::shared_ptr<const Mix_Chunk> sound;
        // On a sound server the effect plays on a stream of its own.
        std::unique_ptr<EffectStream> stream;
    };

    // Each readies its part if need be, and says whether it is ready; a fault is told once.
    // SDL's audio, for the effects' own streams and the mixer's device:
    bool startAudio();
    // the mixer's device, which plays the music, and the effects without a server:
    bool openMixerDevice();
    bool openEffectStream();
    void closeEffectStream();
    // Closes every stream and SDL's audio.
    void closeDevice();
    bool deviceLost() const;
    bool sounding() const;
    void warnCannotOpen();
    void tellLost();
    void startMusic();
    void startEffect();
    Player& player(PlayerKind kind);

    std::filesystem::path soundsDirectory_;
    std::chrono::milliseconds restAfter_;
    Warnings warnings_;
    SoundBank bank_;
    std::shared_ptr<MidiSynth> synth_;  // null without a SoundFont
    Music music_;
    Effect effect_;

    bool audio_ = false;          // SDL's audio is initialised
    bool effectStreams_ = false;  // and its driver mixes streams of their own
    bool open_ = false;           // the mixer's device, for the music, is open
    // SDL's number for the mixer's device, to ask whether it was lost; 0 when unknown.
    SDL_AudioDeviceID device_ = 0;
    // The music's hook while the mixer's device is open; its buffers, counted on the audio
    // thread, tell a server that stopped answering.
    std::unique_ptr<MusicHook> hook_;
    uint64_t mixedSeen_ = 0;
    std::chrono::steady_clock::time_point mixedSeenAt_;
    std::chrono::steady_clock::time_point soundedAt_;
};
