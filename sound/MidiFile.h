// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// One event of a track, as the music is read.
struct MidiEvent {
    uint16_t track = 0;  // which track chunk, from 0
    uint64_t tick = 0;   // from the start of the track
    uint8_t status = 0;  // running status filled in: 0xff a meta event, 0xf0 system exclusive
    uint8_t metaType = 0;
    std::span<const uint8_t> data;  // the event's data bytes, within the file's bytes
};

// Why the file cannot be played as repeating music, or nothing. FluidSynth parses a tune only
// as it plays, on the audio thread, retrying for ever one it cannot parse or of no time; so
// it is read here by its rules, and by ours where its player would hog that thread.
// onEvent gets each event in the file's order, in a track up to its End of Track.
std::optional<std::string> midiFault(std::span<const uint8_t> bytes,
                                     const std::function<void(const MidiEvent&)>& onEvent = {});

// The numbers of the chunks' headers and of the meta events are big-endian.
uint32_t bigEndian(std::span<const uint8_t> bytes);

// Ticks up to end through the tempo map (tick, microseconds a quarter, in any order), at
// 120 quarters a minute until the first tempo.
double secondsOf(std::vector<std::pair<uint64_t, uint32_t>> tempos, uint64_t end,
                 uint32_t division);
