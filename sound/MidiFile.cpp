// SPDX-License-Identifier: MIT
#include "sound/MidiFile.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

// FluidSynth's player holds at most this many tracks.
constexpr uint32_t mostTracks = 127;
// FluidSynth reads the whole tune on the audio thread when it starts; this many events
// take it about 17 ms, far beyond any real tune.
constexpr uint64_t mostEvents = 500000;
// Far above any real tune; a tune of 2,000 notes that goes round twice a second keeps the
// audio thread at most of a core.
constexpr double mostNotesPerSecond = 500;

// The reading position within one chunk; every read fails past the chunk's end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool atEnd() const { return position_ >= bytes_.size(); }

    std::optional<uint8_t> next() const {
        if (atEnd()) return std::nullopt;
        return bytes_[position_];
    }
    std::optional<uint8_t> byte() {
        const auto b = next();
        if (b) ++position_;
        return b;
    }
    // The variable-length numbers of MIDI: seven bits a byte, at most four bytes.
    std::optional<uint32_t> number() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = byte();
            if (!b) return std::nullopt;
            value = (value << 7) | (*b & 0x7fu);
            if ((*b & 0x80u) == 0) return value;
        }
        return std::nullopt;
    }
    std::optional<std::span<const uint8_t>> take(std::size_t count) {
        if (count > bytes_.size() - position_) return std::nullopt;
        const auto part = bytes_.subspan(position_, count);
        position_ += count;
        return part;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The data bytes that follow a channel status, or 0 for a status FluidSynth refuses.
std::size_t dataBytesOf(uint8_t status) {
    switch (status & 0xf0) {
        case 0x80:
        case 0x90:
        case 0xa0:
        case 0xb0:
        case 0xe0:
            return 2;
        case 0xc0:
        case 0xd0:
            return 1;
        default:
            return 0;
    }
}

std::optional<std::string> metaFault(uint8_t type, std::span<const uint8_t> data) {
    struct Fixed {
        uint8_t type;
        std::size_t length;
    };
    // The meta events whose length FluidSynth checks: end of track, tempo, SMPTE
    // offset, time signature and key signature.
    for (const Fixed fixed : {Fixed{0x2f, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}}) {
        if (type == fixed.type && data.size() != fixed.length)
            return "a meta event has a wrong length";
    }
    if (type == 0x51 && bigEndian(data) == 0) return "a tempo is zero";
    // The denominator is written as a power of two; no note value lies past 2 to the 31st,
    // and a bar in ticks cannot be counted with one.
    if (type == 0x58 && data[1] > 31)
        return "a time signature has a denominator of 2 to the power " + std::to_string(data[1]);
    return std::nullopt;
}

// What the tracks add up to while they are read.
struct Walk {
    const std::function<void(const MidiEvent&)>& onEvent;
    uint16_t track = 0;
    uint64_t events = 0;
    uint64_t notes = 0;
    std::vector<std::pair<uint64_t, uint32_t>> tempos{};
    uint64_t endTick = 0;  // the latest End of Track, or the latest event kept without one
};

std::optional<std::string> readTrack(Reader track, Walk& walk) {
    uint64_t time = 0;
    uint8_t runningStatus = 0;
    bool ended = false;
    // The tune lasts up to the last event FluidSynth keeps: it drops other meta events and
    // empty system exclusive ones, and a tune of no time left goes round for ever at once.
    uint64_t keptTime = 0;
    // FluidSynth skips whatever follows End of Track in its chunk.
    while (!ended && !track.atEnd()) {
        const auto delta = track.number();
        if (!delta) return "an event time is cut off or too long";
        time += *delta;
        const auto first = track.next();
        if (!first) return "an event runs past its track";
        // FluidSynth keeps even a meta or system exclusive status as the running status.
        if (*first & 0x80) {
            runningStatus = *track.byte();
        } else if ((runningStatus & 0x80) == 0) {
            return "an event has no status";
        }
        MidiEvent event{walk.track, time, runningStatus, 0, {}};
        if (event.status == 0xff) {
            const auto type = track.byte();
            const auto length = type ? track.number() : std::nullopt;
            const auto data = length ? track.take(*length) : std::nullopt;
            if (!data) return "a meta event runs past its track";
            if (auto fault = metaFault(*type, *data)) return fault;
            event.metaType = *type;
            event.data = *data;
            if (*type == 0x51) walk.tempos.emplace_back(time, bigEndian(*data));
            ended = *type == 0x2f;
            if (ended || *type == 0x51 || *type == 0x01) keptTime = time;
        } else if (event.status == 0xf0) {
            const auto length = track.number();
            const auto data = length ? track.take(*length) : std::nullopt;
            if (!data) return "a system exclusive event runs past its track";
            event.data = *data;
            if (!data->empty()) keptTime = time;
        } else {
            const std::size_t count = dataBytesOf(event.status);
            if (count == 0) return "an event has an unknown status";
            const auto data = track.take(count);
            if (!data) return "an event runs past its track";
            if (std::ranges::any_of(*data, [](uint8_t b) { return b & 0x80; }))
                return "an event has a wrong data byte";
            event.data = *data;
            walk.notes += (event.status & 0xf0) == 0x90 && event.data[1] > 0;
            keptTime = time;
        }
        if (++walk.events > mostEvents)
            return "the music has more than " + std::to_string(mostEvents) + " events";
        if (walk.onEvent) walk.onEvent(event);
    }
    walk.endTick = std::max(walk.endTick, keptTime);
    return std::nullopt;
}

}  // namespace

uint32_t bigEndian(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (const uint8_t b : bytes) value = (value << 8) | b;
    return value;
}

std::optional<std::string> midiFault(std::span<const uint8_t> bytes,
                                     const std::function<void(const MidiEvent&)>& onEvent) {
    Reader file(bytes);
    const auto header = file.take(14);
    if (!header || !std::ranges::equal(header->first(4), std::string_view("MThd")) ||
        bigEndian(header->subspan(4, 4)) != 6) {
        return "not a MIDI file";
    }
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
    while (walk.track < tracks) {
        const auto id = file.take(4);
        const auto length = id ? file.take(4) : std::nullopt;
        const auto body = length ? file.take(bigEndian(*length)) : std::nullopt;
        if (!body) return "the file ends inside a chunk";
        for (const uint8_t c : *id) {
            if (c & 0x80) return "a chunk has a name that is not text";
        }
        // FluidSynth would skip the same chunk again and again, never reaching the track.
        if (!std::ranges::equal(*id, std::string_view("MTrk")))
            return "a chunk that is not a track comes before a track";
        if (auto fault = readTrack(Reader(*body), walk)) return fault;
        ++walk.track;
    }
    if (walk.notes == 0) return "the music has no notes";
    if (walk.endTick == 0) return "the music lasts no time";
    const double seconds = secondsOf(std::move(walk.tempos), walk.endTick, division);
    if (double(walk.notes) > mostNotesPerSecond * seconds)
        return "the music starts more than " + std::to_string(int(mostNotesPerSecond)) +
               " notes a second";
    return std::nullopt;
}

double secondsOf(std::vector<std::pair<uint64_t, uint32_t>> tempos, uint64_t end,
                 uint32_t division) {
    std::ranges::stable_sort(tempos, {}, [](const auto& tempo) { return tempo.first; });
    uint64_t tick = 0;
    double microsecondsPerQuarter = 500000;
    double seconds = 0;
    for (const auto& [at, tempo] : tempos) {
        if (at >= end) break;
        seconds += double(at - tick) * microsecondsPerQuarter / division / 1e6;
        tick = at;
        microsecondsPerQuarter = tempo;
    }
    return seconds + double(end - tick) * microsecondsPerQuarter / division / 1e6;
}
