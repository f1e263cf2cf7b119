// SPDX-License-Identifier: MIT
#pragma once

#include "sound/MidiSynth.h"
#include "sound/OutputModule.h"
#include "sound/SoundBank.h"
#include "sound/Warnings.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The output on SDL's audio, the music synthesized by FluidSynth in its device's callback.
// The SoundFont and the files stay loaded; a device is open only while something plays and
// a short while after, so at rest the game holds no stream and no audio thread, and a sound
// server that went away is found again at the next sound. Worker thread only.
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
    class Device;
    using Clock = std::chrono::steady_clock;
    struct Player {
        std::string name;
        int volume = 128;
    };

    // Each readies its part if need be, and says whether it is ready; a fault is told once.
    bool startAudio();
    bool openMusicDevice();
    bool openCryStream();
    void closeCryStream();
    // Closes every device and SDL's audio.
    void closeAudio();
    bool lost() const;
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
    Player music_;
    Player effect_;
    const std::vector<uint8_t>* tune_ = nullptr;
    std::shared_ptr<const Samples> cry_;
    bool musicPlaying_ = false;

    bool audio_ = false;       // SDL's audio is initialised
    bool cryStreams_ = false;  // and its driver mixes streams of their own
    // Plays the music, and the cry where the driver has no streams of its own; its buffers
    // tell a server that stopped answering.
    std::unique_ptr<Device> musicDevice_;
    std::unique_ptr<Device> cryStream_;
    uint64_t mixedSeen_ = 0;
    Clock::time_point mixedSeenAt_;
    Clock::time_point soundedAt_;
};
