// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

// By default the game's own files, found from its bin/ folder wherever the tree was moved,
// never from the working directory.
struct SoundSettings {
    SoundSettings();
    std::filesystem::path soundsDirectory;
    std::filesystem::path soundFont;  // the one the build chose
    std::filesystem::path mixerModule;
    // The device stays open this long after the last sound: longer than the pause between
    // two cries, short enough for the server to let its device sleep soon after.
    std::chrono::milliseconds restAfter{1500};
};

enum class PlayerKind { Music, Effect };

// The output on SDL's audio and FluidSynth, in a module of its own so that the game starts
// without loading those libraries. The sound's thread makes every call.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void setVolume(PlayerKind player, int32_t volume) = 0;
    virtual void setFile(PlayerKind player, const std::string& name) = 0;
    virtual void start(PlayerKind player) = 0;
    virtual void stop(PlayerKind player) = 0;
    // Asked whenever nothing is queued, and again after the time it returns, to close the
    // device once all has been quiet a while and to notice a lost one; none once closed.
    virtual std::optional<std::chrono::milliseconds> idle() = 0;
};

// The module's entry, never null; the device opens only when a sound starts.
extern "C" SoundOutput* brelmoorMakeOutput(const SoundSettings& settings);

// The output's format, which the cry is decoded to and the synthesizer renders: signed
// 16-bit samples in the machine's byte order, interleaved stereo.
inline constexpr int outputRate = 44100;
inline constexpr int outputChannels = 2;
// A WAV file's bytes decoded to the output's format, or why they cannot be played; the
// module's own, which the WAV fuzzer links.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, std::vector<uint8_t>& samples);
// SDL's mixing volume, 0 to 128, for hundredths of a decibel (0 full, -10000 silent), on
// a scale of amplitude: -400 is a gain of 10^(-400/2000).
inline int mixerVolume(int32_t hundredthsOfDecibel) {
    const int32_t volume = std::clamp<int32_t>(hundredthsOfDecibel, -10000, 0);
    return int(std::lround(128 * std::pow(10.0, volume / 2000.0)));
}

// The sound's warnings, one line on stderr each. The game sets the same missing file at every
// start, so each is given once; of one subject only the first, which says what follows.
class Warnings {
public:
    static void print(const std::string& message) {
        std::fprintf(stderr, "brelmoor: sound: %s\n", message.c_str());
    }
    void warn(const std::string& message) { warn(message, message); }
    void warn(const std::string& subject, const std::string& message) {
        if (given_.insert(subject).second) print(message);
    }

private:
    std::set<std::string> given_;  // on the sound's thread only
};

// The music and effect players, whose calls only queue, and one thread that makes them in
// order on the output it loads first. A fault is one warning line, and the game plays on
// without that sound. SDL's audio is one per process: one Sound at a time.
class Sound {
public:
    // Null after its warning: then every call is dropped.
    using MakeOutput = std::function<std::unique_ptr<SoundOutput>()>;

    explicit Sound(SoundSettings settings = {});
    explicit Sound(MakeOutput makeOutput);
    // Closes the output after the calls queued; one never opened makes none.
    ~Sound();

    // Starts the sound's thread, which loads the output; the calls made before wait in order.
    void open();
    // The music repeats its MIDI file until stopped; the effect plays its WAV file once from
    // the start at each StartPlayback. A player outliving its Sound is mute.
    std::unique_ptr<SoundPlayer> makeMusicPlayer();
    std::unique_ptr<SoundPlayer> makeEffectPlayer();
    // Until every call made so far is carried out, from open() on; for tests and benchmarks.
    void waitUntilIdle();
    // As the destructor, but false when the thread is still busy after this long, as in a
    // stuck system call: left behind, it drops the queued calls and ends once that returns;
    // the program should then end without its exit handlers, which it may hold up.
    bool closeWithin(std::chrono::milliseconds longest);

private:
    // Shared with the players and the thread, so none outlives what it uses.
    struct Queue;
    class Player;

    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};
