// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What the tests and the fuzzer read from a Standard MIDI File: the game's music and the
// files they write, beyond the fault the game checks it for.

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
    // Why the game refuses the file (midiFault), or nothing when it plays it.
    std::optional<std::string> fault;
    // The first thing a careful writer would not have written, though FluidSynth plays
    // it: a note left sounding, a note that ends unstarted, events after End of Track, a
    // track without one, bytes after the last track.
    std::optional<std::string> flaw;
    // Read, like the flaw, from a file without fault only.
    MidiSummary summary;
};

MidiReading readMidi(std::span<const uint8_t> bytes);
