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

// The music's one FluidSynth synthesizer, the SoundFont loaded once, so a tune starts in a
// fraction of a millisecond. It renders ahead in blocks; a stop or a change of tune fades
// out over a few milliseconds at the next buffer, and the next tune starts over the fade.
// play, stop and setGain run on the worker, which holds the audio thread's lock only to take
// the fade and to start or stop rendering: the cry is mixed in the same callback.
class MidiSynth {
public:
    explicit MidiSynth(const std::filesystem::path& soundFont);

    // Why the SoundFont could not be loaded, or nothing when the synthesizer is ready.
    const std::optional<std::string>& fault() const { return fault_; }

    // Plays a checked Standard MIDI File from its start, repeating it until stop().
    void play(std::span<const uint8_t> song);
    void stop();
    void setGain(double amplitude);

    // Whether a tune plays, or a fade the audio thread has not yet played to its end.
    bool sounding();
    // Fills interleaved 16-bit stereo frames; leaves them silent while nothing plays.
    void render(int16_t* frames, int frameCount);

private:
    std::optional<std::string> fault_;
    std::mutex renderMutex_;
    // Under renderMutex_: the tune rendered ahead, and the fade, each played up to its index.
    bool playing_ = false;
    std::vector<int16_t> ahead_;
    std::size_t aheadAt_ = 0;
    std::vector<int16_t> fade_;
    std::size_t fadeAt_ = 0;
    // The amplitude in 256ths, applied as the music is copied out.
    std::atomic<int> gain_ = 256;
    // Each holds what it was made on, the synthesizer its settings, so none can go before it.
    std::shared_ptr<fluid_synth_t> synth_;
    std::shared_ptr<fluid_player_t> player_;
};
