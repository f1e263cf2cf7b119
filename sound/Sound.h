// SPDX-License-Identifier: MIT
#pragma once

#include "sound/OutputModule.h"
#include "sound/SoundPlayer.h"

#include <functional>
#include <memory>
#include <thread>

// The music and effect players, whose calls only queue, and one thread that makes them in
// order on the output it loads first. A fault is one warning line, and the game plays on
// without that sound. SDL's audio is one per process: one Sound at a time.
class Sound {
public:
    // The output loads at once, or at open(); the players' calls wait in order until then.
    enum class Opening { Now, OnRequest };
    // Null after its warning: then every call is dropped.
    using MakeOutput = std::function<std::unique_ptr<SoundOutput>()>;

    explicit Sound(SoundSettings settings = {}, Opening opening = Opening::Now);
    explicit Sound(MakeOutput makeOutput, Opening opening = Opening::Now);
    // Closes the output after the calls queued; one never opened makes none.
    ~Sound();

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
