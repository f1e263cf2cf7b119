// SPDX-License-Identifier: MIT
#include "support/MidiSummary.h"

#include "tools/MidiTrack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A file of one track that holds these events, and the header before them.
Bytes withTrack(const Bytes& events) {
    Bytes file = midiHeader(0, 1, 480);
    const Bytes track = trackChunk(events);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// One note of a quarter, then the end of the track.
const Bytes oneNote{0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00};

TEST(MidiRead, SaysWhatAFileHoldsAndWhatACarefulWriterWouldNotHaveWritten) {
    // Two notes on the flute at 120 quarters a minute: 960 ticks a second.
    MidiTrack flute;
    flute.tempo(0, 120);
    flute.program(0, 0, 73);
    flute.note(0, 288, 0, 69, 100);
    flute.note(288, 192, 0, 71, 100);
    const MidiReading tune = readMidi(midiFile({flute}, 480, 480));
    EXPECT_FALSE(tune.fault);
    EXPECT_FALSE(tune.flaw) << *tune.flaw;
    EXPECT_EQ(tune.summary.format, 1);
    EXPECT_EQ(tune.summary.notes, 2u);
    EXPECT_EQ(tune.summary.endTick, 480u);
    EXPECT_EQ(tune.summary.lastNoteEnd, 480u);
    EXPECT_EQ(tune.summary.ticksPerBar, 4 * 480u);
    EXPECT_DOUBLE_EQ(tune.summary.seconds, 0.5);

    struct Case {
        const char* what;
        Bytes file;
        std::string flaw;
    };
    Bytes trailing = withTrack(oneNote);
    trailing.insert(trailing.end(), {0, 0});
    Bytes afterEnd = oneNote;
    afterEnd.insert(afterEnd.end(), {0x00, 0x90, 60, 100});
    const std::vector<Case> cases{
        {"a note left sounding", withTrack({0x00, 0x90, 60, 100, 0x60, 0xff, 0x2f, 0x00}),
         "notes still sound at the end of a track"},
        {"a note ended twice",
         withTrack(
             {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00}),
         "a note ends that does not sound"},
        {"no End of Track", withTrack({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}),
         "a track ends without End of Track"},
        {"an event after End of Track", withTrack(afterEnd),
         "End of Track is not the last event of its track"},
        {"bytes after the last track", trailing, "bytes follow the last track"},
    };
    for (const Case& c : cases) {
        const MidiReading reading = readMidi(c.file);
        EXPECT_FALSE(reading.fault) << c.what << ": " << *reading.fault;
        EXPECT_EQ(reading.flaw.value_or("none"), c.flaw) << c.what;
    }
}

TEST(MidiRead, TimesTheMusicByTheTempoMapOfAllTracksAndItsBarsByTheFirstTimeSignature) {
    // Half a second at 120 quarters a minute, a quarter of one at 240 from the second
    // track, two seconds at 60; the tempo at the very end changes nothing.
    MidiTrack first;
    first.tempo(0, 120);
    first.timeSignature(0, 3);
    first.tempo(960, 60);
    first.timeSignature(960, 4);
    first.tempo(1920, 30);
    MidiTrack second;
    second.tempo(480, 240);
    second.note(0, 1920, 0, 60, 100);
    const MidiReading tune = readMidi(midiFile({first, second}, 1920, 480));
    ASSERT_FALSE(tune.fault) << *tune.fault;
    EXPECT_EQ(tune.summary.tracks, 2);
    EXPECT_EQ(tune.summary.ticksPerBar, 3 * 480u);
    EXPECT_DOUBLE_EQ(tune.summary.seconds, 0.5 + 0.25 + 2);

    // Six eighths a bar.
    Bytes sixEight{0x00, 0xff, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08};
    sixEight.insert(sixEight.end(), oneNote.begin(), oneNote.end());
    EXPECT_EQ(readMidi(withTrack(sixEight)).summary.ticksPerBar, 6 * 240u);
}

}  // namespace
