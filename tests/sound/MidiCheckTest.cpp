// SPDX-License-Identifier: MIT
#include "sound/MidiFile.h"

#include "SoundFixtures.h"
#include "tools/MidiTrack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A file of one track that holds these events, and the header before them.
Bytes withTrack(const Bytes& events, uint16_t format = 0, uint16_t division = 480) {
    // The header promises one track, and a test that needs another count patches the bytes
    // afterwards. With the default division of 480, the 0x83 0x60 in oneNote is 3 * 128 + 96 = 480
    // ticks, one quarter.
    Bytes file = midiHeader(format, 1, division);
    const Bytes track = trackChunk(events);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// One note of a quarter, then the end of the track.
const Bytes oneNote{0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00};

// A file without a fault gives "playable", so accepted and refused files can be compared in the
// same way.
std::string faultOf(const Bytes& file) { return midiFault(file).value_or("playable"); }

TEST(MidiCheck, PlayableFilesPass) {
    EXPECT_EQ(faultOf(fluteTune({{69, 0, 0.3}}, 0.5)), "playable");
    EXPECT_EQ(faultOf(withTrack(oneNote)), "playable");
    // Running status, a note-on of velocity 0 as the note-off, a system exclusive event.
    EXPECT_EQ(faultOf(withTrack({0x00, 0xf0, 0x02, 0x7e, 0xf7, 0x00, 0x90, 60, 100, 0x60, 60, 0,
                                 0x00, 0xff, 0x2f, 0x00})),
              "playable");
    // A chunk of another kind after the last track, which FluidSynth never reads.
    Bytes extra = withTrack(oneNote);
    extra.insert(extra.end(), {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2});
    EXPECT_EQ(faultOf(extra), "playable");
    EXPECT_EQ(faultOf(midiOfTracks(127, oneNote)), "playable");
    // Time signatures of 6/8 and of the smallest denominator that can be counted.
    for (const uint8_t denominator : {3, 31}) {
        Bytes withSignature{0x00, 0xff, 0x58, 0x04, 0x06, denominator, 0x18, 0x08};
        withSignature.insert(withSignature.end(), oneNote.begin(), oneNote.end());
        EXPECT_EQ(faultOf(withTrack(withSignature)), "playable") << int(denominator);
    }
}

TEST(MidiCheck, FilesThatFluidSynthCannotPlayOrWouldRepeatInNoTimeAreRefused) {
    struct Case {
        const char* what;
        Bytes file;
        std::string fault;
    };
    Bytes truncated = withTrack(oneNote);
    truncated.resize(truncated.size() - 3);
    Bytes twoTracks = withTrack(oneNote, 1);
    twoTracks[11] = 2;
    const std::vector<Case> cases{
        {"empty", {}, "not a MIDI file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'},
         "not a MIDI file"},
        {"header of 7 bytes",
         [] {
             Bytes f = withTrack(oneNote);
             f[7] = 7;
             return f;
         }(),
         "not a MIDI file"},
        {"format 2", withTrack(oneNote, 2), "a MIDI file of sequences, not of one song"},
        {"SMPTE time", withTrack(oneNote, 0, 0xe728), "a MIDI file timed in SMPTE frames"},
        {"no division", withTrack(oneNote, 0, 0), "a MIDI file with no time division"},
        {"cut short", truncated, "the file ends inside a chunk"},
        {"a track missing", twoTracks, "the file ends inside a chunk"},
        {"data before any status", withTrack({0x00, 60, 100, 0x00, 0xff, 0x2f, 0x00}),
         "an event has no status"},
        {"a system common status", withTrack({0x00, 0xf2, 0, 0, 0x00, 0xff, 0x2f, 0x00}),
         "an event has an unknown status"},
        {"a status byte as data", withTrack({0x00, 0x90, 60, 0x90, 0x00, 0xff, 0x2f, 0x00}),
         "an event has a wrong data byte"},
        {"a tempo of 2 bytes",
         withTrack({0x00, 0xff, 0x51, 0x02, 0x07, 0xa1, 0x00, 0xff, 0x2f, 0x00}),
         "a meta event has a wrong length"},
        {"a tempo of zero",
         withTrack({0x00, 0xff, 0x51, 0x03, 0, 0, 0, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00,
                    0xff, 0x2f, 0x00}),
         "a tempo is zero"},
        {"a meta event past its track", withTrack({0x00, 0xff, 0x01, 0x10, 'a'}),
         "a meta event runs past its track"},
        {"a time of five bytes", withTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0xff, 0x2f, 0x00}),
         "an event time is cut off or too long"},
        {"a time signature over 2 to the 40th",
         withTrack({0x00, 0xff, 0x58, 0x04, 0x04, 0x28, 0x18, 0x08, 0x00, 0x90,
                    60,   100,  0x60, 0x80, 60,   0,    0x00, 0xff, 0x2f, 0x00}),
         "a time signature has a denominator of 2 to the power 40"},
        {"no notes", withTrack({0x00, 0xc0, 73, 0x83, 0x60, 0xff, 0x2f, 0x00}),
         "the music has no notes"},
        {"no time", withTrack({0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00}),
         "the music lasts no time"},
        // FluidSynth's player spins on each of these, in the audio thread, for good.
        {"128 tracks", midiOfTracks(128, oneNote),
         "128 tracks, more than the 127 the synthesizer plays"},
        {"an empty chunk of another kind before the track",
         [] {
             Bytes f = withTrack(oneNote);
             f.insert(f.begin() + 14, {'X', 'F', 'I', 'H', 0, 0, 0, 0});
             return f;
         }(),
         "a chunk that is not a track comes before a track"},
        {"a chunk of another kind between two tracks",
         [] {
             Bytes f = midiOfTracks(2, oneNote);
             f.insert(f.begin() + 14 + 8 + long(oneNote.size()),
                      {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2});
             return f;
         }(),
         "a chunk that is not a track comes before a track"},
        // FluidSynth reads them all on the audio thread as the tune starts.
        {"600,000 notes by running status", runningNotes(600000, 1),
         "the music has more than 500000 events"},
        // Found by the fuzzer: FluidSynth keeps no meta event of an unknown kind, so this
        // tune without End of Track lasts no time for it, and it spins.
        {"no time but for a meta event FluidSynth drops",
         withTrack({0x00, 0x90, 60, 100, 0x0c, 0xff, 0x64, 0x00}), "the music lasts no time"},
        {"2,000 notes on one tick", runningNotes(2000, 0),
         "the music starts more than 500 notes a second"},
        {"a note each tick", runningNotes(1000, 1),
         "the music starts more than 500 notes a second"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(faultOf(c.file), c.fault) << c.what;
    }
}

}  // namespace
