// SPDX-License-Identifier: MIT
#include "support/MidiSummary.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks the sound files by comparing copies and by reading what is in them. Each path is a
// directory set by the build through a macro. The generated music must match the committed files
// byte for byte, and the shipped files must match them too. The music and wave checks read the
// shipped copies, so while the comparisons pass, their results hold for the committed files as
// well.
const std::filesystem::path committed = BRELMOOR_COMMITTED_SOUNDS;
const std::filesystem::path shipped = BRELMOOR_SHIPPED_SOUNDS;
const std::filesystem::path generated = BRELMOOR_GENERATED_MUSIC;

// A file that can't be opened is recorded as a failure, but the test goes on with an empty result.
// EXPECT is used because ASSERT returns without a value, which only a void function allows.
std::vector<uint8_t> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Test names from file names: "sailor.mid" becomes sailor_mid.
std::string testNameOf(std::string fileName) {
    // GoogleTest takes only letters, digits and underscores in a parameter's test name, so the dot
    // can't stay.
    std::replace(fileName.begin(), fileName.end(), '.', '_');
    return fileName;
}

template <typename Info>
std::string fileNameOf(const Info& info) {
    return testNameOf(info.param);
}

class GeneratedMusic : public testing::TestWithParam<const char*> {};

// The generator runs into the build tree first, as a CTest fixture.
TEST_P(GeneratedMusic, IsTheCommittedFile) {
    const std::vector<uint8_t> written = bytesOf(generated / GetParam());
    // Two empty files would compare equal, so an empty one ends the test here.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written, bytesOf(committed / GetParam()))
        << "the note data changed: run build/bin/music_generator assets/sounds";
}

INSTANTIATE_TEST_SUITE_P(Sounds, GeneratedMusic, testing::Values("sailor.mid", "pirate.mid"),
                         fileNameOf<testing::TestParamInfo<const char*>>);

class ShippedSound : public testing::TestWithParam<const char*> {};

TEST_P(ShippedSound, IsTheCommittedFile) {
    EXPECT_EQ(bytesOf(shipped / GetParam()), bytesOf(committed / GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Sounds, ShippedSound,
                         testing::Values("sailor.mid", "pirate.mid", "Arg.wav"),
                         fileNameOf<testing::TestParamInfo<const char*>>);

struct MusicCase {
    const char* name;
    // A file at least this long outlasts its use and may end anyhow; a shorter
    // one repeats, so it must end on a bar line with its last note.
    double longEnoughSeconds;
    // GoogleTest finds this by argument-dependent lookup; without it the struct would be printed
    // as raw bytes.
    friend void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }
};

class MusicFile : public testing::TestWithParam<MusicCase> {};

TEST_P(MusicFile, ParsesAndLastsOrRepeatsWithoutASeam) {
    const MusicCase& c = GetParam();
    const std::vector<uint8_t> bytes = bytesOf(shipped / c.name);
    const MidiReading reading = readMidi(bytes);
    ASSERT_FALSE(reading.fault) << *reading.fault;
    EXPECT_FALSE(reading.flaw) << *reading.flaw;
    const MidiSummary& midi = reading.summary;

    EXPECT_EQ(midi.format, 1);
    EXPECT_GE(midi.tracks, 2);
    EXPECT_GT(midi.notes, 0u);
    // With bars of 1920 ticks, an end at tick 19200 is on a bar line (10 bars); a last note ending
    // at 19100 would still leave a gap of 100 ticks at the repeat.
    const bool seamless = midi.endTick % midi.ticksPerBar == 0 && midi.lastNoteEnd == midi.endTick;
    // No finite length reaches an infinite limit, so a file with that limit passes only if it is
    // seamless.
    EXPECT_TRUE(midi.seconds >= c.longEnoughSeconds || seamless)
        << midi.seconds << " s, ends at tick " << midi.endTick << ", last note ends at "
        << midi.lastNoteEnd << ", bars of " << midi.ticksPerBar << " ticks";
    RecordProperty("seconds", std::to_string(midi.seconds));
    std::cout << c.name << ": " << midi.seconds << " s, " << midi.notes << " notes, "
              << (seamless ? "seamless" : "not seamless") << '\n';
}

// The game music must fill a game of 60.1 s; the How to Play window may stay
// open for any time.
INSTANTIATE_TEST_SUITE_P(Sounds, MusicFile,
                         testing::Values(MusicCase{"sailor.mid", 65},
                                         MusicCase{"pirate.mid",
                                                   std::numeric_limits<double>::infinity()}),
                         [](const auto& info) { return testNameOf(info.param.name); });

TEST(CryFile, IsAShortLoudPcmWave) {
    WavSummary wav;
    ASSERT_NO_THROW(wav = readWav(bytesOf(shipped / "Arg.wav")));

    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
    EXPECT_TRUE(wav.sampleRate == 22050 || wav.sampleRate == 44100) << wav.sampleRate;
    const double seconds = double(wav.frames) / wav.sampleRate;
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 1.2);
    // Normalised to about -1 dBFS: neither faint nor clipped.
    const double peakDecibels = 20 * std::log10(wav.peak / 32768.0);
    // Full scale for 16 bits is 32768, so a peak of 29204 gives about -1 dB. A silent file has a
    // peak of 0, which gives minus infinity and fails here.
    EXPECT_GT(peakDecibels, -3.0);
    EXPECT_LT(peakDecibels, -0.5);
    RecordProperty("seconds", std::to_string(seconds));
    std::cout << "Arg.wav: " << seconds << " s, peak " << peakDecibels << " dBFS\n";
}

}  // namespace
