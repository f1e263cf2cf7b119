// SPDX-License-Identifier: MIT
#pragma once

#include <fluidsynth.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The music's one FluidSynth synthesizer, with the SoundFont loaded once, rendering
// into SDL_mixer's music hook.
//
// SDL_mixer's own MIDI music cannot do what the music player must: its FluidSynth music
// has no seek, and halting it only pauses FluidSynth's player, so a stopped tune would
// go on from the middle, with its held notes lost. Each Mix_LoadMUS also builds a new
// synthesizer, which costs time and memory at every game start (bench/README.md). Here a
// tune starts with a new FluidSynth player on the one synthesizer: from its start, in a
// fraction of a millisecond.
//
// The music is rendered ahead in blocks, and a stop or a change of tune fades it out
// over a few milliseconds of that at the next buffer, so it is not cut off mid-waveform
// with a click; the next tune starts at once, over the fade.
//
// play, stop and setGain run on the worker thread, render on the audio thread. The worker
// takes the audio thread's lock only to take the fade and to start and stop the rendering,
// waiting at most for a block to render; it changes the player and the synthesizer with
// the rendering stopped and the lock free, as ending a FluidSynth player takes some
// milliseconds and the cry is mixed in the same callback.
class MidiSynth {
public:
    MidiSynth(const std::filesystem::path& soundFont, int sampleRate);

    // Why the SoundFont could not be loaded, or nothing when the synthesizer is ready.
    const std::optional<std::string>& fault() const { return fault_; }

    // Plays a checked Standard MIDI File from its start, repeating it until stop().
    void play(std::span<const uint8_t> song);
    void stop();
    void setGain(double amplitude);

    // Whether the audio thread has played the last fade to its end.
    bool fadePlayed();
    // Fills interleaved 16-bit stereo frames; leaves them silent while nothing plays.
    void render(int16_t* frames, int frameCount);

private:
    bool loadSoundFont(const std::filesystem::path& soundFont);

    int sampleRate_ = 0;
    std::optional<std::string> fault_;
    std::mutex renderMutex_;
    // With renderMutex_ held: whether the audio thread plays the synthesizer, what it has
    // rendered ahead, played up to aheadAt_, and the fade it plays out, from fadeAt_ on.
    bool playing_ = false;
    std::vector<int16_t> ahead_;
    std::size_t aheadAt_ = 0;
    std::vector<int16_t> fade_;
    std::size_t fadeAt_ = 0;
    // The amplitude in 256ths, applied as the music is copied out: heard at the next buffer.
    std::atomic<int> gain_ = 256;
    // Each holds what it was made on, so none can go before it.
    std::shared_ptr<fluid_settings_t> settings_;
    std::shared_ptr<fluid_synth_t> synth_;
    std::shared_ptr<fluid_player_t> player_;
};
