// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What a Standard MIDI File holds.
struct MidiSummary {
    uint16_t format = 0;
    uint16_t tracks = 0;
    uint32_t notes = 0;
    uint64_t endTick = 0;      // the latest End of Track, or the latest event without one
    uint64_t lastNoteEnd = 0;  // the latest note-off
    uint32_t ticksPerBar = 0;  // from the first time signature, 4/4 without one
    double seconds = 0;        // endTick through the tempo map
};

struct MidiReading {
    // Why the file cannot be played as repeating music, or nothing when it can.
    //
    // FluidSynth accepts any bytes when the music is loaded and only parses them when it
    // plays; a file it cannot parse, or one that lasts no time at all, then makes it retry
    // the file forever inside the audio callback, writing an error line each time. So the
    // music is read here first, by the same rules FluidSynth reads it by, and by a few of
    // our own: the music must hold a note, must last longer than an instant, and its time
    // signatures must have a denominator that can be counted.
    std::optional<std::string> fault;
    // The first thing a careful writer would not have written, though FluidSynth plays
    // it: a note left sounding, a note that ends unstarted, events after End of Track, a
    // track without one, bytes after the last track.
    std::optional<std::string> flaw;
    MidiSummary summary;
};

MidiReading readMidi(std::span<const uint8_t> bytes);

inline std::optional<std::string> midiFault(std::span<const uint8_t> bytes) {
    return readMidi(bytes).fault;
}
