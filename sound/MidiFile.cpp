// SPDX-License-Identifier: MIT
#include "sound/MidiFile.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The reading position within one chunk; every read fails past the chunk's end.
class Reader {
public:
    // The bytes are borrowed, not copied, so they must outlive the reader; copying a Reader copies
    // its position too, and each copy then moves on its own.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool atEnd() const { return position_ >= bytes_.size(); }
    // Cannot wrap below zero, since byte() and take() never move the position past the end.
    std::size_t left() const { return bytes_.size() - position_; }

    std::optional<uint8_t> byte() {
        if (atEnd()) return std::nullopt;
        return bytes_[position_++];
    }
    // The variable-length numbers of MIDI: seven bits a byte, at most four bytes.
    std::optional<uint32_t> number() {
        // Each byte adds seven lower bits, and a clear high bit ends the number: 0x81 0x48 gives
        // (1 << 7) | 0x48 = 200. A fourth byte that still has its high bit set fails the read, so
        // a result stays below 2 to the 28th.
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
        // Compared with what is left rather than added to the position, so a huge length from the
        // file cannot overflow. A failed take leaves the position where it was.
        if (count > left()) return std::nullopt;
        const auto part = bytes_.subspan(position_, count);
        position_ += count;
        return part;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
};

uint32_t bigEndian(std::span<const uint8_t> bytes) {
    // Holds at most four bytes; with more, the first ones would be shifted out. The tempo bytes 07
    // a1 20 give 500000.
    uint32_t value = 0;
    for (const uint8_t b : bytes) value = (value << 8) | b;
    return value;
}

bool named(std::span<const uint8_t> id, std::string_view name) {
    // Both ends are passed to std::equal, so a different length counts as no match.
    return std::equal(id.begin(), id.end(), name.begin(), name.end(),
                      [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); });
}

// What the tracks add up to while they are read.
struct Reading {
    // Refers to the result that readMidi returns, so what was gathered before a fault is still
    // reported.
    MidiReading& result;
    uint16_t division = 0;
    // In the order read: each track starts again at tick 0, so the ticks may go back from one
    // track to the next.
    std::vector<std::pair<uint64_t, uint32_t>> tempos{};  // tick, microseconds a quarter

    void flaw(std::string what) {
        // Only the first flaw is kept, and reading goes on after it, unlike after a fault.
        if (!result.flaw) result.flaw = std::move(what);
    }
};

// The data bytes that follow a channel status, or 0 for a status FluidSynth refuses.
int dataBytesOf(uint8_t status) {
    // The low four bits are the channel and do not matter here: 0x93 counts as 0x90, with two data
    // bytes.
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
        // This comes before the contents are looked at, so the checks below and takeMeta can index
        // the data of a tempo or time signature without testing its size.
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

void takeMeta(uint8_t type, std::span<const uint8_t> data, uint64_t time, Reading& reading) {
    MidiSummary& summary = reading.result.summary;
    if (type == 0x51) reading.tempos.emplace_back(time, bigEndian(data));
    // A bar is four quarters times the numerator, divided by the denominator's power of two: 6/8
    // at 480 ticks a quarter gives 480 * 4 * 6 >> 3 = 1440. The first signature read that gives
    // more than zero stays.
    if (type == 0x58 && summary.ticksPerBar == 0)
        summary.ticksPerBar = uint32_t(reading.division) * 4 * data[0] >> data[1];
}

std::optional<std::string> readTrack(Reader track, Reading& reading) {
    MidiSummary& summary = reading.result.summary;
    std::map<int, int> sounding;  // channel * 128 + key: notes on
    uint64_t time = 0;
    uint8_t runningStatus = 0;
    bool ended = false;
    while (!track.atEnd()) {
        if (ended) {
            reading.flaw("End of Track is not the last event of its track");
            break;
        }
        const auto delta = track.number();
        if (!delta) return "an event time is cut off or too long";
        // Event times are stored as distances from the event before, so this sum is the tick since
        // the track's start.
        time += *delta;
        auto status = track.byte();
        if (!status) return "an event runs past its track";
        std::optional<uint8_t> firstData;
        // A byte without the high bit is no status but the first data byte of a channel event that
        // repeats the last status. After 90 3c 40, the bytes 3c 00 following the next event time
        // are another 0x90 event.
        if ((*status & 0x80) == 0) {
            if ((runningStatus & 0x80) == 0) return "an event has no status";
            firstData = status;
            status = runningStatus;
        }
        // FluidSynth keeps even a meta or system exclusive status as the running status.
        runningStatus = *status;
        if (*status == 0xff) {
            const auto type = track.byte();
            const auto length = type ? track.number() : std::nullopt;
            const auto data = length ? track.take(*length) : std::nullopt;
            if (!data) return "a meta event runs past its track";
            if (auto fault = metaFault(*type, *data)) return fault;
            takeMeta(*type, *data, time, reading);
            // Set only once the event has passed its checks; the loop then reports a flaw if bytes
            // remain, and does not read them.
            ended = *type == 0x2f;
        } else if (*status == 0xf0) {
            const auto length = track.number();
            if (!length || !track.take(*length))
                return "a system exclusive event runs past its track";
        } else {
            const int count = dataBytesOf(*status);
            if (count == 0) return "an event has an unknown status";
            uint8_t data[2] = {};
            for (int i = 0; i < count; ++i) {
                // With a running status the first data byte has already been read, in the place of
                // the status.
                const auto b = (i == 0 && firstData) ? firstData : track.byte();
                if (!b) return "an event runs past its track";
                if (*b & 0x80) return "an event has a wrong data byte";
                data[i] = *b;
            }
            const int kind = *status & 0xf0;
            // One number for channel and key: key 60 on channel 2 is 2 * 128 + 60 = 316. Used for
            // note events only.
            const int note = (*status & 0x0f) * 128 + data[0];
            // A note-on with velocity 0 is a note-off, so it falls to the next branch. Notes are
            // counted per key, so one started twice must end twice.
            if (kind == 0x90 && data[1] > 0) {
                ++sounding[note];
                ++summary.notes;
            } else if (kind == 0x80 || kind == 0x90) {
                const auto found = sounding.find(note);
                if (found == sounding.end()) {
                    reading.flaw("a note ends that does not sound");
                } else if (--found->second == 0) {
                    sounding.erase(found);
                }
                summary.lastNoteEnd = std::max(summary.lastNoteEnd, time);
            }
        }
    }
    if (!ended) reading.flaw("a track ends without End of Track");
    if (!sounding.empty()) reading.flaw("notes still sound at the end of a track");
    // Tracks play side by side, so the longest one sets the length instead of their sum.
    summary.endTick = std::max(summary.endTick, time);
    return std::nullopt;
}

std::optional<std::string> readFile(Reader file, Reading& reading) {
    MidiSummary& summary = reading.result.summary;
    const auto header = file.take(14);
    if (!header || !named(header->first(4), "MThd") || bigEndian(header->subspan(4, 4)) != 6) {
        return "not a MIDI file";
    }
    summary.format = uint16_t(bigEndian(header->subspan(8, 2)));
    summary.tracks = uint16_t(bigEndian(header->subspan(10, 2)));
    reading.division = uint16_t(bigEndian(header->subspan(12, 2)));
    if (summary.format > 1) return "a MIDI file of sequences, not of one song";
    if (summary.tracks == 0 || (summary.format == 0 && summary.tracks != 1))
        return "a wrong number of tracks";
    if (reading.division & 0x8000) return "a MIDI file timed in SMPTE frames";
    if (reading.division == 0) return "a MIDI file with no time division";

    uint32_t tracksRead = 0;
    while (tracksRead < summary.tracks) {
        // Every pass takes at least the eight bytes of name and length, so skipping unknown chunks
        // always comes to an end. They do not count as tracks: a file with fewer MTrk chunks than
        // its header promises fails here.
        const auto id = file.take(4);
        const auto length = id ? file.take(4) : std::nullopt;
        const auto body = length ? file.take(bigEndian(*length)) : std::nullopt;
        if (!body) return "the file ends inside a chunk";
        for (const uint8_t c : *id) {
            if (c & 0x80) return "a chunk has a name that is not text";
        }
        if (!named(*id, "MTrk")) continue;  // FluidSynth skips chunks it does not know.
        if (auto fault = readTrack(Reader(*body), reading)) return fault;
        ++tracksRead;
    }
    if (!file.atEnd()) reading.flaw("bytes follow the last track");
    if (summary.notes == 0) return "the music has no notes";
    // Notes alone are not enough, as all events may lie at tick 0.
    if (summary.endTick == 0) return "the music lasts no time";
    return std::nullopt;
}

// The length through the tempo map, at 120 quarters a minute until the first tempo.
double secondsOf(const Reading& reading) {
    auto tempos = reading.tempos;
    // Tempos at the same tick keep the order they were read in, so the last one holds; those
    // before it span no ticks.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const uint64_t end = reading.result.summary.endTick;
    uint64_t tick = 0;
    double microsecondsPerQuarter = 500000;
    double seconds = 0;
    for (const auto& [at, tempo] : tempos) {
        // A tempo at or past the end changes nothing that is heard.
        if (at >= end) break;
        seconds += double(at - tick) * microsecondsPerQuarter / reading.division / 1e6;
        tick = at;
        microsecondsPerQuarter = tempo;
    }
    // The rest runs at the last tempo. With 480 ticks a quarter, an end at 960 and a tempo of
    // 1000000 from tick 480, the length is 0.5 + 1 = 1.5 seconds.
    return seconds + double(end - tick) * microsecondsPerQuarter / reading.division / 1e6;
}

}  // namespace

MidiReading readMidi(std::span<const uint8_t> bytes) {
    MidiReading result;
    Reading reading{result, 0, {}};
    result.fault = readFile(Reader(bytes), reading);
    // Also reached when a signature came to zero ticks. At 480 ticks a quarter this gives 1920.
    if (result.summary.ticksPerBar == 0)
        result.summary.ticksPerBar = uint32_t(reading.division) * 4;
    // Only without a fault is the division known to be nonzero, and secondsOf divides by it;
    // otherwise the seconds stay 0.
    if (!result.fault) result.summary.seconds = secondsOf(reading);
    return result;
}
