// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"
#include "sound/SoundSettings.h"

#include <chrono>
#include <memory>

class SoundWorker;

// The game's sound: the maker of its two players, the front of the sound. Every call of a
// player is carried out in order on one worker thread of its own, which first loads the
// output (the module brelmoor_mixer, with SDL, FluidSynth and the SoundFont); the players'
// four operations only queue their work and return at once. The output opens its device
// only while something plays.
//
// When the module, the output, a file, the SoundFont or the worker's thread is missing,
// the game goes on without that sound after one warning line on stderr per fault.
//
// The players share the worker and the output with it, so they may outlive it. SDL_mixer
// has one output per process, so there is one Sound at a time.
class Sound {
public:
    // The output loads at once, or when open() is called; the players' calls wait in
    // order until then.
    enum class Opening { Now, OnRequest };

    explicit Sound(SoundSettings settings = {}, Opening opening = Opening::Now);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void open();

    // The music player repeats its file until it is stopped; its files are MIDI.
    std::unique_ptr<SoundPlayer> makeMusicPlayer();
    // The effect player plays its file once on a mixer channel of its own, from the
    // start at each StartPlayback; its files are WAV.
    std::unique_ptr<SoundPlayer> makeEffectPlayer();

    // Blocks until every call made so far has been carried out (once open() has been
    // called, when the output opens on request): for tests and benchmarks, never for the
    // game's own thread.
    void waitUntilIdle();

    // Closes the output after the calls still queued, as the destructor does, but waits
    // for the worker thread at most this long. Returns false when the thread had to be
    // left behind, stuck in a system call; the program should then end without running
    // its exit handlers, which the thread may be holding up. Later calls are dropped.
    bool closeWithin(std::chrono::milliseconds longest);

    // The loaded module and its output, shared with the worker's tasks, so a thread left
    // behind never outlives them.
    struct Output;

private:
    std::unique_ptr<SoundPlayer> makePlayer(bool music);

    std::shared_ptr<Output> output_;
    std::shared_ptr<SoundWorker> worker_;
    int players_ = 0;
};
