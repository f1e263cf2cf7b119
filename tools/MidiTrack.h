// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// One track of a Standard MIDI File. Events may be added in any order; the
// track sorts them by tick when it is written.
class MidiTrack {
public:
    void name(std::string_view text);
    void tempo(uint32_t tick, int beatsPerMinute);
    // Quarter-note beats per bar.
    void timeSignature(uint32_t tick, int beatsPerBar);
    void program(uint32_t tick, uint8_t channel, uint8_t program);
    void controller(uint32_t tick, uint8_t channel, uint8_t number, uint8_t value);
    void note(uint32_t tick, uint32_t length, uint8_t channel, uint8_t key, uint8_t velocity);

    // The chunk with its header, closed by End of Track at endTick, which must
    // not lie before any event.
    std::vector<uint8_t> chunk(uint32_t endTick) const;

private:
    // At one tick a note ends before anything else happens and starts last, so
    // a repeated key sounds again and a program change reaches the next note.
    enum class Order { NoteOff, Setting, NoteOn };
    struct Event {
        uint32_t tick = 0;
        Order order = Order::Setting;
        std::vector<uint8_t> bytes;
    };

    void meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data);

    std::vector<Event> events_;
};

// The header chunk of a Standard MIDI File; the division is in ticks a quarter note.
std::vector<uint8_t> midiHeader(uint16_t format, uint16_t trackCount, uint16_t division);
// A track chunk around these event bytes, taken as they are: the tests also make files
// that are wrong on purpose.
std::vector<uint8_t> trackChunk(const std::vector<uint8_t>& events);

// A format 1 file: the first track holds the tempo map, all tracks end at endTick.
std::vector<uint8_t> midiFile(const std::vector<MidiTrack>& tracks, uint32_t endTick,
                              uint16_t ticksPerQuarter);
