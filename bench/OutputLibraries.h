// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The same sound through each output library a desktop's sound server can be reached
// with, for output_bench: stereo 16-bit frames at 44.1 kHz, pulled in blocks of
// `blockFrames` as the game's mixer is.
namespace outputs {

inline constexpr int rate = 44100;
inline constexpr int channels = 2;
inline constexpr int blockFrames = 512;

// A tune that loops, and a cry mixed over it from the start of the next block after it
// is asked for, as the game's mixer starts an effect.
class Signal {
public:
    Signal(std::vector<int16_t> music, std::vector<int16_t> cry)
        : music_(std::move(music)), cry_(std::move(cry)) {}

    void cry() { cryAsked_.store(true); }
    // Called by the output's own thread.
    void fill(int16_t* out, std::size_t frames);

private:
    std::vector<int16_t> music_, cry_;
    std::size_t musicAt_ = 0, cryAt_ = SIZE_MAX;
    std::atomic<bool> cryAsked_{false};
};

// Plays the signal from its making to its end.
class Output {
public:
    virtual ~Output() = default;
};

// "sdl", "openal", "portaudio" or "pulse-simple"; null with the reason in `fault`.
std::unique_ptr<Output> openOutput(const std::string& library, Signal& signal, std::string& fault);

inline const char* const libraries[] = {"sdl", "openal", "portaudio", "pulse-simple"};

}  // namespace outputs
