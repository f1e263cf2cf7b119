// SPDX-License-Identifier: MIT
#include "tools/MidiTrack.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Encodes music events as the bytes of a Standard MIDI File, all in memory. The adding methods of
// MidiTrack store finished event bytes in events_ under an absolute tick, and chunk() later sorts
// a copy, turns the ticks into deltas and leaves out repeated status bytes. midiFile() asks each
// track for its chunk with one shared end tick and joins the chunks behind the header. Lengths and
// fixed fields are big-endian, while deltas and meta lengths vary in size.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // Starts at the highest byte asked for and drops what lies above it: 535714 in three bytes is
    // 08 2c a2.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(value >> shift & 0xFF);
}

// Delta times and meta lengths: seven bits a byte, most significant first.
void appendVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    // Five groups of seven bits are enough for a 32-bit value.
    uint8_t groups[5];
    int count = 0;
    // Groups are collected lowest first and written back in reverse, with the high bit set on all
    // but the last: 480 = 3 * 128 + 96 becomes 83 60. The body runs once even for 0, which still
    // needs a byte.
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

}  // namespace

void MidiTrack::name(std::string_view text) {
    meta(0, 0x03, std::vector<uint8_t>(text.begin(), text.end()));
}

void MidiTrack::tempo(uint32_t tick, int beatsPerMinute) {
    // Whole microseconds, rounded down: 112 beats a minute give 535714. The tempo must be at least
    // 4, since 60'000'000 / 3 no longer fits the three bytes written below.
    const uint32_t microsecondsPerQuarter = 60'000'000 / beatsPerMinute;
    std::vector<uint8_t> data;
    appendBigEndian(data, microsecondsPerQuarter, 3);
    meta(tick, 0x51, std::move(data));
}

void MidiTrack::timeSignature(uint32_t tick, int beatsPerBar) {
    // Quarter-note denominator (2 as a power of two), a click each quarter,
    // eight thirty-seconds to the quarter.
    meta(tick, 0x58, {static_cast<uint8_t>(beatsPerBar), 2, 24, 8});
}

void MidiTrack::program(uint32_t tick, uint8_t channel, uint8_t program) {
    // The channel shares a byte with the message type, so it must lie in 0 to 15.
    events_.push_back({tick, Order::Setting, {static_cast<uint8_t>(0xC0 | channel), program}});
}

void MidiTrack::controller(uint32_t tick, uint8_t channel, uint8_t number, uint8_t value) {
    events_.push_back(
        {tick, Order::Setting, {static_cast<uint8_t>(0xB0 | channel), number, value}});
}

// Adds both ends of the note at once. The length must be above 0: at an equal tick the end sorts
// before the start, and the note would be left sounding.
void MidiTrack::note(uint32_t tick, uint32_t length, uint8_t channel, uint8_t key,
                     uint8_t velocity) {
    const auto status = static_cast<uint8_t>(0x90 | channel);
    events_.push_back({tick, Order::NoteOn, {status, key, velocity}});
    // A note-on with velocity 0 ends the note and keeps the running status.
    events_.push_back({tick + length, Order::NoteOff, {status, key, 0}});
}

void MidiTrack::meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data) {
    std::vector<uint8_t> bytes{0xFF, type};
    appendVariableLength(bytes, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    events_.push_back({tick, Order::Setting, std::move(bytes)});
}

std::vector<uint8_t> MidiTrack::chunk(uint32_t endTick) const {
    std::vector<Event> sorted = events_;
    // Stable, so settings at one tick keep the order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // The last event has the highest tick, so this one test covers the track; without it the
    // unsigned endTick - lastTick below would wrap round.
    if (!sorted.empty() && sorted.back().tick > endTick)
        throw std::invalid_argument("a track has an event after its end");

    std::vector<uint8_t> body;
    uint32_t lastTick = 0;
    uint8_t runningStatus = 0;
    for (const Event& event : sorted) {
        appendVariableLength(body, event.tick - lastTick);
        lastTick = event.tick;
        const uint8_t status = event.bytes.front();
        const bool channelMessage = status < 0xF0;
        const bool repeatsStatus = channelMessage && status == runningStatus;
        body.insert(body.end(), event.bytes.begin() + (repeatsStatus ? 1 : 0), event.bytes.end());
        // A meta event cancels the running status.
        runningStatus = channelMessage ? status : 0;
    }
    // The delta to End of Track carries the silence after the last event, so tracks given the same
    // endTick are equally long.
    appendVariableLength(body, endTick - lastTick);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    return trackChunk(body);
}

std::vector<uint8_t> midiHeader(uint16_t format, uint16_t trackCount, uint16_t division) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    // The header's length counts its three 16-bit fields, not the eight bytes of tag and length
    // before them.
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, format, 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, division, 2);
    return out;
}

std::vector<uint8_t> trackChunk(const std::vector<uint8_t>& events) {
    std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
    appendBigEndian(out, static_cast<uint32_t>(events.size()), 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

std::vector<uint8_t> midiFile(const std::vector<MidiTrack>& tracks, uint32_t endTick,
                              uint16_t ticksPerQuarter) {
    std::vector<uint8_t> out = midiHeader(1, static_cast<uint16_t>(tracks.size()), ticksPerQuarter);
    for (const MidiTrack& track : tracks) {
        const std::vector<uint8_t> chunk = track.chunk(endTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}
