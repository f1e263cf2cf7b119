// SPDX-License-Identifier: MIT
#include "SoundTest.h"
#include "support/MidiSummary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class MusicSeam : public SoundTest, public testing::WithParamInterface<const char*> {};

// The game's own tunes repeat while a race or How to Play lasts; where the music goes
// round, nothing may sound that the rest of it does not.
TEST_P(MusicSeam, ClicksNoMoreThanTheRestOfTheMusic) {
    const std::string name = GetParam();
    std::ifstream in(std::filesystem::path(BRELMOOR_BUILD_SOUNDS) / name, std::ios::binary);
    const std::vector<uint8_t> tune{std::istreambuf_iterator<char>(in), {}};
    const double length = readMidi(tune).summary.seconds;
    writeSound(name, tune);
    // Without its delay SDL's disk driver writes as fast as the mixer renders, so a whole
    // round of the tune takes a second or two.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    open();
    music_->SetFile(name);
    music_->StartPlayback();
    // The seam is heard against the music of a few seconds on either side of it: the click
    // filter takes most of the test's time, many times more under the sanitizers, and the
    // last bars and the first are the music a seam must not stand out from.
    constexpr double around = 4;
    waitForRecording(length + around + 1);
    const Recording recording = finish();
    // Read once is enough: the fixture's tear-down would read the long recording again.
    std::filesystem::remove(root_ / "out.raw");

    const double start = recording.firstSound();
    ASSERT_GE(start, 0);
    ASSERT_GT(length, around);
    const double from = start + length - around;
    const auto peaks = clickBandPeaks(recording.between(from, from + 2 * around + 0.5));
    ASSERT_GE(peaks.size(), std::size_t((2 * around + 0.4) * 1000));
    // The player goes round somewhat after the end of the file, where its last notes ring.
    const auto seamBegin = peaks.begin() + std::ptrdiff_t((around - 0.05) * 1000);
    const auto seamEnd = peaks.begin() + std::ptrdiff_t((around + 0.45) * 1000);
    const double seam = *std::max_element(seamBegin, seamEnd);
    std::vector<double> rest(peaks.begin(), seamBegin);
    rest.insert(rest.end(), seamEnd, peaks.end());
    const double usual = percentile999(rest);
    std::printf(
        "%s: the seam peaks at %.1f dBFS above 16 kHz, the music %.0f s around it at %.1f "
        "dBFS (99.9th percentile of 1 ms peaks)\n",
        name.c_str(), seam, around, usual);
    EXPECT_LE(seam - usual, 6);
}

INSTANTIATE_TEST_SUITE_P(
    GameTunes, MusicSeam, testing::Values("sailor.mid", "pirate.mid"), [](const auto& info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
