// SPDX-License-Identifier: MIT
#include "support/MidiSummary.h"

#include "sound/MidiFile.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Where a piece of the file ends, counted from the file's start.
std::size_t endOf(std::span<const uint8_t> piece, std::span<const uint8_t> file) {
    // Both spans have to view the same buffer, since the offset is a difference of their pointers.
    return std::size_t(piece.data() + piece.size() - file.data());
}

// The track chunks of a file without fault, found as FluidSynth finds them: after the
// header, passing over chunks of other names.
std::vector<std::span<const uint8_t>> trackBodies(std::span<const uint8_t> file, uint16_t tracks) {
    std::vector<std::span<const uint8_t>> bodies;
    // The header takes 14 bytes: a name and a length of 4 each, then three 16-bit fields. The loop
    // has no bounds check of its own and relies on the file being without fault, with as many MTrk
    // chunks as the header says.
    for (std::size_t at = 14; bodies.size() < tracks;) {
        const uint32_t length = bigEndian(file.subspan(at + 4, 4));
        if (std::ranges::equal(file.subspan(at, 4), std::string_view("MTrk")))
            bodies.push_back(file.subspan(at + 8, length));
        // Chunks of other names are stepped over the same way: 8 bytes of name and length, then
        // the body.
        at += 8 + std::size_t(length);
    }
    return bodies;
}

// What a careful writer would not have left in one track.
struct Track {
    std::span<const uint8_t> body;
    bool unstartedNoteEnds = false;
    bool eventsAfterEnd = false;
    bool ended = false;
    std::map<int, int> sounding{};  // channel * 128 + key: notes on

    // Names one flaw at most, the first in this order, even when the track has several.
    std::optional<std::string> flaw() const {
        if (unstartedNoteEnds) return "a note ends that does not sound";
        if (eventsAfterEnd) return "End of Track is not the last event of its track";
        if (!ended) return "a track ends without End of Track";
        if (!sounding.empty()) return "notes still sound at the end of a track";
        return std::nullopt;
    }
};

}  // namespace

MidiReading readMidi(std::span<const uint8_t> bytes) {
    MidiReading result;
    std::vector<MidiEvent> events;
    // The check also delivers the events, which are kept until it is known that the whole file is
    // without fault. With a fault the summary stays at its defaults.
    result.fault = midiFault(bytes, [&](const MidiEvent& event) { events.push_back(event); });
    if (result.fault) return result;

    MidiSummary& summary = result.summary;
    summary.format = uint16_t(bigEndian(bytes.subspan(8, 2)));
    summary.tracks = uint16_t(bigEndian(bytes.subspan(10, 2)));
    const uint32_t division = bigEndian(bytes.subspan(12, 2));
    std::vector<Track> tracks;
    for (const auto body : trackBodies(bytes, summary.tracks)) tracks.push_back({body});
    std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds a quarter

    for (const MidiEvent& event : events) {
        Track& track = tracks[event.track];
        // Each track counts its ticks from 0, so a later event in the list can have a smaller
        // tick.
        summary.endTick = std::max(summary.endTick, event.tick);
        if (event.status == 0xff) {
            // The tempo is a 24-bit number: 0x07 0xa1 0x20 is 500000 microseconds a quarter, or
            // 120 beats a minute.
            if (event.metaType == 0x51) tempos.emplace_back(event.tick, bigEndian(event.data));
            // Zero marks that no time signature has been seen, so later ones change nothing. The
            // denominator is stored as a power of two: 6/8 comes as 6 and 3, and at 480 ticks a
            // quarter 480 * 4 * 6 >> 3 is 1440.
            if (event.metaType == 0x58 && summary.ticksPerBar == 0)
                summary.ticksPerBar = division * 4 * event.data[0] >> event.data[1];
            if (event.metaType == 0x2f) {
                track.ended = true;
                // End of Track has no data, but its empty span still points just past the event.
                // If that is not where the track's body ends, something follows it.
                track.eventsAfterEnd = endOf(event.data, bytes) != endOf(track.body, bytes);
            }
            continue;
        }
        const int kind = event.status & 0xf0;
        if (kind != 0x80 && kind != 0x90) continue;
        // One number for each channel and key: channel 9, key 36 is 9 * 128 + 36 = 1188.
        const int note = (event.status & 0x0f) * 128 + event.data[0];
        // A note-on with velocity 0 is a note-off in MIDI, so it goes on to the code for endings
        // below.
        if (kind == 0x90 && event.data[1] > 0) {
            ++track.sounding[note];
            ++summary.notes;
            continue;
        }
        const auto found = track.sounding.find(note);
        if (found == track.sounding.end()) {
            track.unstartedNoteEnds = true;
        } else if (--found->second == 0) {
            track.sounding.erase(found);
        }
        summary.lastNoteEnd = std::max(summary.lastNoteEnd, event.tick);
    }

    for (const Track& track : tracks) {
        // The first track with a flaw decides, and the later ones are not looked at.
        if (!result.flaw) result.flaw = track.flaw();
    }
    if (!result.flaw && endOf(tracks.back().body, bytes) != bytes.size())
        result.flaw = "bytes follow the last track";
    // Set only after the loop, where zero still meant that no time signature had come. At 480
    // ticks a quarter, 4/4 is 1920.
    if (summary.ticksPerBar == 0) summary.ticksPerBar = division * 4;
    summary.seconds = secondsOf(std::move(tempos), summary.endTick, division);
    return result;
}
