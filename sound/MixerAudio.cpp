// SPDX-License-Identifier: MIT
#include "sound/MixerAudio.h"

#include "sound/MixerEngine.h"

#include <system_error>

namespace {

// Both players forward each call to the worker thread as it is; the state the worker
// keeps for the player is shared with the queued calls, so it outlives the player
// until the last of them has run.
template <class State>
class MixerPlayer final : public SoundPlayer {
public:
    MixerPlayer(MixerEngine& engine, State state)
        : engine_(engine), state_(std::make_shared<State>(std::move(state))) {}
    ~MixerPlayer() override {
        engine_.post([&engine = engine_, state = state_] { engine.stop(*state); });
    }

    void SetVolume(int32_t volume) override {
        engine_.post(
            [&engine = engine_, state = state_, volume] { engine.setVolume(*state, volume); });
    }
    void SetFile(const std::string& fileName) override {
        engine_.post(
            [&engine = engine_, state = state_, fileName] { engine.setFile(*state, fileName); });
    }
    void StartPlayback() override {
        engine_.post([&engine = engine_, state = state_] { engine.start(*state); });
    }
    void StopPlayback() override {
        engine_.post([&engine = engine_, state = state_] { engine.stop(*state); });
    }

private:
    MixerEngine& engine_;
    std::shared_ptr<State> state_;
};

}  // namespace

std::filesystem::path defaultSoundsDirectory() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / ".." / "share" / "brelmoor" / "sounds").lexically_normal();
}

std::filesystem::path defaultSoundFont() { return BRELMOOR_SOUNDFONT; }

MixerAudio::MixerAudio(MixerSettings settings)
    : engine_(std::make_unique<MixerEngine>(std::move(settings))) {}

MixerAudio::~MixerAudio() = default;

std::unique_ptr<SoundPlayer> MixerAudio::makeMusicPlayer() {
    return std::make_unique<MixerPlayer<MusicState>>(*engine_, MusicState{});
}

std::unique_ptr<SoundPlayer> MixerAudio::makeEffectPlayer() {
    EffectState state;
    state.channel = effectPlayers_++;
    return std::make_unique<MixerPlayer<EffectState>>(*engine_, std::move(state));
}

void MixerAudio::waitUntilIdle() { engine_->waitUntilIdle(); }
