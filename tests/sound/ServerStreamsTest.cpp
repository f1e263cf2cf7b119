// SPDX-License-Identifier: MIT
// The players through a real sound server with a null sink "out", started for the test by
// startPulseServer or startPipeWireServer of tests/support/testlib.sh: there the music has a stream
// of its own, and each effect one opened for it and closed once it has played; on SDL's own
// PipeWire driver the effect plays on the music's stream, which stays until the sound rests.
//
// The null sink, woken by its first stream, asks that stream for nothing more for about
// 2 s after its first buffer (a bare SDL program shows the same); the effects are played
// once the music has kept the sink awake longer than that.
#include "SoundFixtures.h"
#include "sound/Sound.h"
#include "support/MonitorRecording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int16_t cryPeak = 16000;

void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The numbers of the sink inputs at the server, sorted.
std::vector<long> sinkInputIds() {
    std::vector<long> ids;
    FILE* list = popen("pactl list short sink-inputs | cut -f1", "r");
    if (!list) return ids;
    for (long id; std::fscanf(list, "%ld", &id) == 1;) ids.push_back(id);
    pclose(list);
    std::sort(ids.begin(), ids.end());
    return ids;
}

int sinkInputs() { return int(sinkInputIds().size()); }

// The first and the last frame of a recording louder than the music under it, or -1.
std::pair<std::ptrdiff_t, std::ptrdiff_t> loudSpan(const std::vector<int16_t>& heard) {
    std::ptrdiff_t first = -1, last = -1;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i]) > 1000) {
            if (first < 0) first = std::ptrdiff_t(i);
            last = std::ptrdiff_t(i);
        }
    }
    return {first, last};
}

class ServerStreams : public testing::Test {
protected:
    ServerStreams() {
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "sounds");
        writeFile(root_ / "sounds" / "cry.wav", fixtureWav(tone(1000, 0.5, cryPeak)));
        writeFile(root_ / "sounds" / "tune.mid", fluteTune({{69, 0, 3.5}}, 4));
        SoundSettings settings;
        settings.soundsDirectory = root_ / "sounds";
        sound_ = std::make_unique<Sound>(settings);
        sound_->open();
        music_ = sound_->makeMusicPlayer();
        effect_ = sound_->makeEffectPlayer();
        music_->SetFile("tune.mid");
        effect_->SetFile("cry.wav");
        sound_->waitUntilIdle();
    }
    ~ServerStreams() override {
        music_.reset();
        effect_.reset();
        sound_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The sink's left channel, from now until stopRecording: a mono recording would be
    // the servers' own downmix, which PulseAudio averages and PipeWire sums 3 dB down.
    void startRecording() {
        ASSERT_TRUE(monitor_.start());
        wait(0.3);
    }
    std::vector<int16_t> stopRecording() {
        monitor_.stop();
        const std::vector<int16_t> frames = monitor_.samples();
        std::vector<int16_t> left(frames.size() / MonitorRecording::channels);
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] = frames[MonitorRecording::channels * i];
        return left;
    }

    std::filesystem::path root_ = std::filesystem::temp_directory_path() /
                                  ("brelmoor-server-streams-" + std::to_string(getpid()));
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<SoundPlayer> music_;
    std::unique_ptr<SoundPlayer> effect_;
    MonitorRecording monitor_;
};

TEST_F(ServerStreams, EachEffectHasAStreamBesideTheMusicsThatGoesOnceItHasPlayed) {
    ASSERT_EQ(sinkInputs(), 0);
    music_->StartPlayback();
    wait(2.5);
    EXPECT_EQ(sinkInputs(), 1);
    effect_->StartPlayback();
    wait(0.2);
    EXPECT_EQ(sinkInputs(), 2);
    // The cry's 0.5 s, its stream's last two buffers of 93 ms, and a look every 100 ms.
    wait(0.8);
    EXPECT_EQ(sinkInputs(), 1);
    music_->StopPlayback();
}

// Mixed as a mixer channel would be: 4 dB down, once, for the file's length, whole.
TEST_F(ServerStreams, AnEffectIsHeardAtItsVolumeOnceAndWhole) {
    // Silent music keeps the sink awake.
    music_->SetVolume(-10000);
    music_->StartPlayback();
    wait(2.5);
    startRecording();
    effect_->SetVolume(-400);
    effect_->StartPlayback();
    wait(1.2);
    const std::vector<int16_t> heard = stopRecording();
    EXPECT_EQ(sinkInputs(), 1);
    ASSERT_FALSE(heard.empty());
    const auto [first, last] = loudSpan(heard);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(double(last - first) / 44100, 0.5, 0.01);
    // The level of the tone's middle: a server that resamples, as PipeWire does to its
    // 48 kHz, rings past the tone's peak at its sudden start and end.
    double power = 0;
    const std::ptrdiff_t from = first + (last - first) / 10, to = last - (last - first) / 10;
    for (std::ptrdiff_t i = from; i < to; ++i) power += double(heard[i]) * heard[i];
    const double peak = std::sqrt(2 * power / double(to - from));
    EXPECT_NEAR(20 * std::log10(peak / cryPeak), -4, 0.5);
}

// On SDL's PipeWire driver a stream that joins or leaves the server's graph while the server
// is busy costs the music a cycle, and each stream costs a wake-up at every cycle: there each
// effect plays whole on the music's one stream, which goes with the rest.
TEST_F(ServerStreams, OnPipeWiresOwnDriverTheEffectPlaysOnTheMusicsStream) {
    setenv("SDL_AUDIODRIVER", "pipewire", 1);
    music_->SetVolume(-10000);
    music_->StartPlayback();
    wait(2.5);
    const std::vector<long> streams = sinkInputIds();
    ASSERT_EQ(streams.size(), 1u);
    // Each recording goes on from the last.
    std::size_t recorded = 0;
    for (int cry = 0; cry < 2; ++cry) {
        startRecording();
        effect_->StartPlayback();
        wait(1.0);
        const std::vector<int16_t> all = stopRecording();
        EXPECT_EQ(sinkInputIds(), streams);
        ASSERT_GT(all.size(), recorded);
        const auto [first, last] = loudSpan({all.begin() + std::ptrdiff_t(recorded), all.end()});
        recorded = all.size();
        ASSERT_GE(first, 0);
        EXPECT_NEAR(double(last - first) / 44100, 0.5, 0.01);
    }
    // The rest comes 1.5 s after the last sound.
    music_->StopPlayback();
    wait(2.5);
    EXPECT_EQ(sinkInputs(), 0);
}

}  // namespace
