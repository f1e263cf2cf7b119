// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"

#include <filesystem>
#include <memory>

// share/brelmoor/sounds beside the bin/ folder of the running program: right for the
// build tree and for an installed tree alike, and never the working directory.
std::filesystem::path defaultSoundsDirectory();
// The General MIDI SoundFont chosen when the game was built.
std::filesystem::path defaultSoundFont();

struct MixerSettings {
    std::filesystem::path soundsDirectory = defaultSoundsDirectory();
    std::filesystem::path soundFont = defaultSoundFont();
};

class MixerEngine;

// The game's sound output over SDL_mixer, and the maker of its players. It opens the
// output once; every SDL_mixer call then runs in order on one worker thread of its own,
// so the players' four operations only queue their work and return at once.
//
// When the output, a file or the SoundFont is missing, the game goes on without that
// sound after one warning line on stderr per fault.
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

    explicit MixerAudio(MixerSettings settings = {});
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // The music player repeats its file until it is stopped; its files are MIDI.
    std::unique_ptr<SoundPlayer> makeMusicPlayer();
    // The effect player plays its file once on a mixer channel of its own, from the
    // start at each StartPlayback; its files are WAV.
    std::unique_ptr<SoundPlayer> makeEffectPlayer();

    // Blocks until every call made so far has been carried out: for tests and
    // benchmarks, never for the game's own thread.
    void waitUntilIdle();

private:
    std::unique_ptr<MixerEngine> engine_;
    int effectPlayers_ = 0;
};
