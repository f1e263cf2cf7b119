// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"
#include "sound/SoundWorker.h"

#include <chrono>
#include <filesystem>
#include <memory>

// share/brelmoor/sounds beside the bin/ folder of the running program: right for the
// build tree and for an installed tree alike, and never the working directory.
std::filesystem::path defaultSoundsDirectory();
// The General MIDI SoundFont chosen when the game was built.
std::filesystem::path defaultSoundFont();
// The module with the output, in the same way beside the bin/ folder.
std::filesystem::path defaultMixerModule();

struct MixerSettings {
    std::filesystem::path soundsDirectory = defaultSoundsDirectory();
    std::filesystem::path soundFont = defaultSoundFont();
    std::filesystem::path mixerModule = defaultMixerModule();
};

class MixerOutput;

// The game's sound output over SDL_mixer, and the maker of its players. Every SDL_mixer
// call runs in order on one worker thread of its own, which first loads the output (a
// module, with SDL, FluidSynth and the SoundFont) and opens it; the players' four
// operations only queue their work and return at once.
//
// When the module, the output, a file or the SoundFont is missing, the game goes on
// without that sound after one warning line on stderr per fault.
//
// It must outlive every player it made: the window creates it before its players and
// destroys it after them. SDL_mixer has one output per process, so there is one
// MixerAudio at a time.
class MixerAudio {
public:
    // Raw output of the mixer: signed 16-bit samples in the machine's byte order,
    // interleaved stereo, unless the device insists on another rate or layout.
    static constexpr int sampleRate = 44100;
    static constexpr int channelCount = 2;

    // The output opens at once, or when open() is called; the players' calls wait
    // in order until then.
    enum class Opening { Now, OnRequest };

    explicit MixerAudio(MixerSettings settings = {}, Opening opening = Opening::Now);
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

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

    // What the worker's tasks use, shared with them, so a thread left behind never
    // outlives it.
    struct Output;

private:
    std::unique_ptr<SoundPlayer> makePlayer(bool music);

    std::shared_ptr<Output> output_;
    int players_ = 0;
    // Last, so the thread ends before anything it uses goes.
    SoundWorker worker_;
};
