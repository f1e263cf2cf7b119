// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// What a structural read of a Standard MIDI File finds.
struct MidiSummary {
    uint16_t format = 0;
    uint16_t tracks = 0;
    uint32_t notes = 0;
    uint32_t endTick = 0;      // the latest End of Track
    uint32_t lastNoteEnd = 0;  // the latest note-off
    uint32_t ticksPerBar = 0;  // from the first time signature, 4/4 without one
    double seconds = 0;        // endTick through the tempo map
};

// Decodes every chunk and event, running status included, and throws
// std::runtime_error naming the first fault: a chunk length that disagrees
// with its contents, an event that does not decode, a track without End of
// Track at its end, or a note left sounding.
MidiSummary readMidi(const std::vector<uint8_t>& bytes);
