// SPDX-License-Identifier: MIT
#include "sound/MidiFile.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

// FluidSynth's player holds at most this many tracks.
constexpr uint32_t mostTracks = 127;
// Far above any real tune: FluidSynth reads this many events in 17 ms on the audio thread as a
// tune starts, and 2,000 notes going round twice a second keep it busy for most of a core.
constexpr uint64_t mostEvents = 500000;
constexpr double mostNotesPerSecond = 500;

// The data bytes after each channel status, 0x80 to 0xf0; 0 where FluidSynth refuses it.
constexpr std::size_t dataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};
// The lengths FluidSynth checks: end of track, tempo, SMPTE offset, time and key signature.
constexpr std::pair<uint8_t, std::size_t> metaLengths[] = {
    {0x2f, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};

// The reading position in one chunk; every read fails past its end.
struct Reader {
    std::span<const uint8_t> bytes;
    std::size_t at = 0;

    std::optional<std::span<const uint8_t>> take(std::size_t count) {
        if (count > bytes.size() - at) return std::nullopt;
        at += count;
        return bytes.subspan(at - count, count);
    }
    // MIDI's variable-length numbers: seven bits a byte, at most four bytes.
    std::optional<uint32_t> number() {
        uint32_t value = 0;
        for (int i = 0; i < 4 && at < bytes.size(); ++i) {
            const uint8_t b = bytes[at++];
            value = (value << 7) | (b & 0x7fu);
            if (b < 0x80) return value;
        }
        return std::nullopt;
    }
    // A length, then as many bytes.
    std::optional<std::span<const uint8_t>> counted() {
        const auto length = number();
        return length ? take(*length) : std::nullopt;
    }
};

struct Walk {
    const std::function<void(const MidiEvent&)>& onEvent;
    uint16_t track = 0;
    uint64_t events = 0, notes = 0;
    std::vector<std::pair<uint64_t, uint32_t>> tempos{};
    // The latest event FluidSynth keeps: it drops the other meta events and empty system
    // exclusive ones, and a tune of no time left goes round for ever at once.
    uint64_t endTick = 0;
};

std::optional<std::string> metaFault(uint8_t type, std::span<const uint8_t> data) {
    if (std::ranges::any_of(metaLengths,
                            [&](auto m) { return m.first == type && m.second != data.size(); }))
        return "a meta event has a wrong length";
    if (type == 0x51 && bigEndian(data) == 0) return "a tempo is zero";
    // A denominator past 2 to the 31st is no note value, and a bar of it has no tick count.
    if (type == 0x58 && data[1] > 31)
        return "a time signature has a denominator of 2 to the power " + std::to_string(data[1]);
    return std::nullopt;
}

std::optional<std::string> readTrack(Reader track, Walk& walk) {
    uint64_t tick = 0;
    uint8_t status = 0;
    for (bool ended = false; !ended && track.at < track.bytes.size();) {
        const auto delta = track.number();
        if (!delta) return "an event time is cut off or too long";
        tick += *delta;
        if (track.at == track.bytes.size()) return "an event runs past its track";
        // FluidSynth keeps even a meta or system exclusive status as the running status.
        if (track.bytes[track.at] & 0x80) status = track.bytes[track.at++];
        if (status == 0) return "an event has no status";
        MidiEvent event{walk.track, tick, status, 0, {}};
        bool kept = true;
        std::optional<std::span<const uint8_t>> data;
        if (status == 0xff) {
            const auto type = track.take(1);
            data = type ? track.counted() : std::nullopt;
            if (!data) return "a meta event runs past its track";
            event.metaType = (*type)[0];
            if (auto fault = metaFault(event.metaType, *data)) return fault;
            if (event.metaType == 0x51) walk.tempos.emplace_back(tick, bigEndian(*data));
            ended = event.metaType == 0x2f;
            kept = ended || event.metaType == 0x51 || event.metaType == 0x01;
        } else if (status == 0xf0) {
            data = track.counted();
            if (!data) return "a system exclusive event runs past its track";
            kept = !data->empty();
        } else {
            const std::size_t count = dataBytes[(status >> 4) - 8];
            if (count == 0) return "an event has an unknown status";
            data = track.take(count);
            if (!data) return "an event runs past its track";
            if (std::ranges::any_of(*data, [](uint8_t b) { return b & 0x80; }))
                return "an event has a wrong data byte";
            walk.notes += (status & 0xf0) == 0x90 && (*data)[1] > 0;
        }
        event.data = *data;
        if (kept) walk.endTick = std::max(walk.endTick, tick);
        if (++walk.events > mostEvents)
            return "the music has more than " + std::to_string(mostEvents) + " events";
        if (walk.onEvent) walk.onEvent(event);
    }
    return std::nullopt;
}

}  // namespace

uint32_t bigEndian(std::span<const uint8_t> bytes) {
    // Holds at most four bytes; with more, the first ones would be shifted out. The tempo bytes 07
    // a1 20 give 500000.
    uint32_t value = 0;
    for (const uint8_t b : bytes) value = (value << 8) | b;
    return value;
}

std::optional<std::string> midiFault(std::span<const uint8_t> bytes,
                                     const std::function<void(const MidiEvent&)>& onEvent) {
    Reader file{bytes};
    const auto header = file.take(14);
    if (!header || !std::ranges::equal(header->first(4), std::string_view("MThd")) ||
        bigEndian(header->subspan(4, 4)) != 6)
        return "not a MIDI file";
    const uint32_t format = bigEndian(header->subspan(8, 2));
    const uint32_t tracks = bigEndian(header->subspan(10, 2));
    const uint32_t division = bigEndian(header->subspan(12, 2));
    if (format > 1) return "a MIDI file of sequences, not of one song";
    if (tracks == 0 || (format == 0 && tracks != 1)) return "a wrong number of tracks";
    if (tracks > mostTracks)
        return std::to_string(tracks) + " tracks, more than the " + std::to_string(mostTracks) +
               " the synthesizer plays";
    if (division & 0x8000) return "a MIDI file timed in SMPTE frames";
    if (division == 0) return "a MIDI file with no time division";

    Walk walk{onEvent};
    for (; walk.track < tracks; ++walk.track) {
        const auto head = file.take(8);
        const auto body = head ? file.take(bigEndian(head->subspan(4))) : std::nullopt;
        if (!body) return "the file ends inside a chunk";
        // FluidSynth would skip the same chunk again and again, never reaching the track.
        if (!std::ranges::equal(head->first(4), std::string_view("MTrk")))
            return "a chunk that is not a track comes before a track";
        if (auto fault = readTrack(Reader{*body}, walk)) return fault;
    }
    if (walk.notes == 0) return "the music has no notes";
    if (walk.endTick == 0) return "the music lasts no time";
    if (double(walk.notes) >
        mostNotesPerSecond * secondsOf(std::move(walk.tempos), walk.endTick, division))
        return "the music starts more than " + std::to_string(int(mostNotesPerSecond)) +
               " notes a second";
    return std::nullopt;
}

double secondsOf(std::vector<std::pair<uint64_t, uint32_t>> tempos, uint64_t end,
                 uint32_t division) {
    std::ranges::stable_sort(tempos, {}, &std::pair<uint64_t, uint32_t>::first);
    uint64_t tick = 0;
    double perQuarter = 500000;  // microseconds
    double microseconds = 0;
    for (const auto& [at, tempo] : tempos) {
        if (at >= end) break;
        microseconds += double(at - tick) * perQuarter;
        tick = at;
        perQuarter = tempo;
    }
    return (microseconds + double(end - tick) * perQuarter) / division / 1e6;
}
