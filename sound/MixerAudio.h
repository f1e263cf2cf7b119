// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"
#include "sound/SoundWorker.h"

#include <filesystem>
#include <memory>

// The game's sound folder, found from the running program's folder as it was laid out
// at build time (share/brelmoor/sounds beside bin/ unless the install folders were
// chosen otherwise): right for the build tree and for an installed tree alike, wherever
// it was moved, and never the working directory.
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

private:
    std::unique_ptr<SoundPlayer> makePlayer(bool music);
    void loadOutput();

    MixerSettings settings_;
    // Made, used and destroyed on the worker thread only.
    std::unique_ptr<MixerOutput> output_;
    int players_ = 0;
    // Last, so the thread ends before anything it uses goes.
    SoundWorker worker_;
};
