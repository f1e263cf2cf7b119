// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"
#include "sound/SoundSettings.h"

#include <chrono>
#include <memory>

class SoundWorker;

// The game's sound, the maker of its two players. Their calls only queue their work and
// return at once; a worker thread of its own carries them out in order, on the output it
// loads first (the module brelmoor_mixer, with SDL, FluidSynth and the SoundFont).
//
// Without the module, a file, the SoundFont or the thread, the game goes on without that
// sound after one warning line on stderr per fault.
//
// The players share the worker, which holds the output, so they may outlive the Sound.
// SDL_mixer has one output per process, so there is one Sound at a time.
class Sound {
public:
    // The output loads at once, or at open(); the players' calls wait in order until then.
    enum class Opening { Now, OnRequest };

    explicit Sound(SoundSettings settings = {}, Opening opening = Opening::Now);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void open();

    // The game's two players: a second one of a kind would be the same player.
    // The music player repeats its file until it is stopped; its files are MIDI.
    std::unique_ptr<SoundPlayer> makeMusicPlayer();
    // The effect player plays its file once, from the start at each StartPlayback; its
    // files are WAV.
    std::unique_ptr<SoundPlayer> makeEffectPlayer();

    // Blocks until every call made so far has been carried out (after open(), when the
    // output opens on request): for tests and benchmarks, never for the game's thread.
    void waitUntilIdle();

    // Closes the output after the calls still queued, as the destructor does, waiting for
    // the thread at most this long. False when the thread was left behind, stuck in a
    // system call: the program should then end without its exit handlers, which the thread
    // may hold up. Later calls are dropped.
    bool closeWithin(std::chrono::milliseconds longest);

private:
    std::shared_ptr<SoundWorker> worker_;
};
