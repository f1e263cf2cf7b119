// SPDX-License-Identifier: MIT
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the players' front meets the sound output in the module brelmoor_mixer, which
// holds SDL_mixer, FluidSynth and the sound files, so the game starts without loading
// those libraries. Only C types cross: opaque handles, C strings and a table of calls.
// The front makes every call on its worker thread, one at a time.
extern "C" {

// The open output, and one player's place in it.
struct SoundOutput;
struct OutputPlayer;

struct OutputSettings {
    const char* soundsDirectory;
    const char* soundFont;
};

struct OutputCalls {
    // Opens the output. When the device, a file or the SoundFont is missing, the output
    // warns once and goes on without that sound; it is never null.
    SoundOutput* (*open)(const OutputSettings* settings);
    // Stops every sound, closes the output and frees its players.
    void (*close)(SoundOutput* output);
    // Each effect player gets a mixer channel of its own; all music players share the
    // one synthesizer.
    OutputPlayer* (*addPlayer)(SoundOutput* output, bool music);
    // Stops the player first.
    void (*removePlayer)(SoundOutput* output, OutputPlayer* player);
    // The players' four operations, as SoundPlayer describes them; a name may hold NUL.
    void (*setVolume)(SoundOutput* output, OutputPlayer* player, int32_t volume);
    void (*setFile)(SoundOutput* output, OutputPlayer* player, const char* name, size_t length);
    void (*start)(SoundOutput* output, OutputPlayer* player);
    void (*stop)(SoundOutput* output, OutputPlayer* player);
};

// The module's one symbol, found by this name.
const OutputCalls* brelmoorOutputCalls(void);
}

inline constexpr const char* outputCallsName = "brelmoorOutputCalls";
using OutputCallsFunction = const OutputCalls* (*)();
