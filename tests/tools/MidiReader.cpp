// SPDX-License-Identifier: MIT
#include "MidiReader.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Decodes a Standard MIDI File in one pass and throws at the first fault. readMidi checks the
// header, then gives each track chunk a Cursor that ends where the chunk does, and readTrack walks
// the events inside it. The tracks add to one shared list of tempo changes and share one bar
// length. Ticks become seconds only after the last track, because a tempo found in one track holds
// for the others too.
[[noreturn]] void fault(const std::string& what) { throw std::runtime_error(what); }

// Keeps a reference, so the bytes must outlive it. The constructor does not check its range: begin
// <= end <= bytes.size() is the caller's duty.
class Cursor {
public:
    Cursor(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
        : bytes_(bytes), at_(begin), end_(end) {}

    bool done() const { return at_ == end_; }
    size_t at() const { return at_; }
    uint8_t peek() const {
        need(1);
        return bytes_[at_];
    }
    uint32_t number(int size) {
        need(size);
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) value = value << 8 | bytes_[at_++];
        return value;
    }
    // Seven bits to a byte, highest first, and a set top bit means another byte follows: 0x81 0x48
    // gives 1 << 7 | 0x48 = 200.
    uint32_t variableLength() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t byte = number(1);
            value = value << 7 | (byte & 0x7F);
            if (byte < 0x80) return value;
        }
        fault("a variable-length number runs over four bytes");
    }
    void skip(uint32_t count) {
        need(count);
        at_ += count;
    }

private:
    // at_ never passes end_, so the subtraction cannot wrap, while at_ + count might.
    void need(size_t count) const {
        if (end_ - at_ < count) fault("an event runs past the end of its chunk");
    }

    const std::vector<uint8_t>& bytes_;
    size_t at_;
    size_t end_;
};

// Holds for channel messages only, whose status is below 0xF0.
int dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

struct TrackReading {
    uint32_t endTick = 0;
    uint32_t lastNoteEnd = 0;
    uint32_t notes = 0;
};

TrackReading readTrack(Cursor& track, std::vector<std::pair<uint32_t, uint32_t>>& tempos,
                       uint32_t& ticksPerBar, uint16_t division) {
    TrackReading reading;
    std::map<int, int> sounding;  // channel * 128 + key -> notes on
    uint32_t tick = 0;
    uint8_t runningStatus = 0;
    while (!track.done()) {
        tick += track.variableLength();
        // Only peeked at: under running status this byte is already the first data byte and must
        // stay to be read as such.
        uint8_t status = track.peek();
        if (status >= 0x80) {
            track.skip(1);
        } else if (runningStatus == 0) {
            fault("a data byte where no running status holds");
        } else {
            status = runningStatus;
        }
        if (status == 0xFF) {
            // Meta and system exclusive events cancel running status, so the next event must bring
            // its own status byte.
            runningStatus = 0;
            const uint32_t type = track.number(1);
            const uint32_t length = track.variableLength();
            if (type == 0x2F) {
                if (length != 0 || !track.done())
                    fault("End of Track is not the last event of its chunk");
                reading.endTick = tick;
                if (!sounding.empty()) fault("notes still sound at End of Track");
                return reading;
            }
            if (type == 0x51) {
                if (length != 3) fault("a tempo event is not three bytes long");
                tempos.emplace_back(tick, track.number(3));
            } else if (type == 0x58) {
                if (length != 4) fault("a time signature is not four bytes long");
                const uint32_t beats = track.number(1);
                const uint32_t power = track.number(1);
                // Zero means no bar length is set yet. The denominator comes as a power of two:
                // 6/8 at 480 ticks per quarter gives 480 * 4 * 6 >> 3 = 1440.
                if (ticksPerBar == 0) ticksPerBar = division * 4 * beats >> power;
                track.skip(2);
            } else {
                track.skip(length);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            runningStatus = 0;
            track.skip(track.variableLength());
        } else if (status < 0xF0) {
            runningStatus = status;
            const uint32_t key = track.number(1);
            const uint32_t velocity = dataBytesOf(status) == 2 ? track.number(1) : 0;
            // Also keeps the note numbers below apart, since a key of 128 would fall into the next
            // channel.
            if (key >= 0x80 || velocity >= 0x80)
                fault("a channel message with a status byte as data");
            const int note = (status & 0x0F) * 128 + static_cast<int>(key);
            const uint8_t kind = status & 0xF0;
            // A note-on of velocity 0 is a note-off, and so goes to the branch below.
            if (kind == 0x90 && velocity > 0) {
                // A key struck again while it sounds is counted twice and needs two note-offs.
                ++sounding[note];
                ++reading.notes;
            } else if (kind == 0x80 || kind == 0x90) {
                auto found = sounding.find(note);
                if (found == sounding.end()) fault("a note ends that does not sound");
                // Entries leave at zero, so an empty map means that nothing sounds.
                if (--found->second == 0) sounding.erase(found);
                reading.lastNoteEnd = std::max(reading.lastNoteEnd, tick);
            }
        } else {
            fault("an unknown status byte " + std::to_string(status));
        }
    }
    // End of Track returns from inside the loop, so getting here means the bytes ran out first.
    fault("a track ends without End of Track");
}

}  // namespace

MidiSummary readMidi(const std::vector<uint8_t>& bytes) {
    Cursor file(bytes, 0, bytes.size());
    if (bytes.size() < 14 || file.number(4) != 0x4D546864) fault("no MThd header");
    const uint32_t headerLength = file.number(4);
    if (headerLength < 6) fault("an MThd header shorter than six bytes");
    MidiSummary summary;
    summary.format = static_cast<uint16_t>(file.number(2));
    summary.tracks = static_cast<uint16_t>(file.number(2));
    const auto division = static_cast<uint16_t>(file.number(2));
    // A set top bit would mean SMPTE time. Zero is refused too, as the seconds are divided by
    // this.
    if (division == 0 || division & 0x8000) fault("the division is not ticks per quarter note");
    file.skip(headerLength - 6);

    std::vector<std::pair<uint32_t, uint32_t>> tempos;
    for (uint16_t i = 0; i < summary.tracks; ++i) {
        if (file.number(4) != 0x4D54726B) fault("track " + std::to_string(i) + " is no MTrk chunk");
        const uint32_t length = file.number(4);
        // Must come before the track's Cursor is made, which takes its end unchecked.
        if (length > bytes.size() - file.at())
            fault("track " + std::to_string(i) + " is longer than the rest of the file");
        Cursor track(bytes, file.at(), file.at() + length);
        const TrackReading reading = readTrack(track, tempos, summary.ticksPerBar, division);
        summary.endTick = std::max(summary.endTick, reading.endTick);
        summary.lastNoteEnd = std::max(summary.lastNoteEnd, reading.lastNoteEnd);
        summary.notes += reading.notes;
        // The track had a cursor of its own, so this one still stands at the start of the chunk.
        file.skip(length);
    }
    if (!file.done()) fault("bytes follow the last track");
    if (summary.ticksPerBar == 0) summary.ticksPerBar = division * 4;

    // Stable, so of several tempos at one tick the last one read takes effect.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    uint32_t tick = 0;
    // The standard's tempo until the first tempo event: 120 quarter notes a minute.
    double microsecondsPerQuarter = 500000;
    for (const auto& [at, tempo] : tempos) {
        if (at >= summary.endTick) break;
        // At 480 ticks per quarter, with a tempo of 250000 at tick 960 and the end at 1920, this
        // adds 1 second and the last stretch 0.5.
        summary.seconds += (at - tick) * microsecondsPerQuarter / division / 1e6;
        tick = at;
        microsecondsPerQuarter = tempo;
    }
    summary.seconds += (summary.endTick - tick) * microsecondsPerQuarter / division / 1e6;
    return summary;
}
