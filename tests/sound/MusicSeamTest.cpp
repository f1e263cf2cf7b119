// SPDX-License-Identifier: MIT
#include "SoundTest.h"
#include "sound/MidiFile.h"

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
    waitForRecording(length + 2);
    const Recording recording = finish();

    const double start = recording.firstSound();
    ASSERT_GE(start, 0);
    const auto peaks = clickBandPeaks(recording.between(start, start + length + 1.5));
    // The player goes round somewhat after the end of the file, where its last notes ring.
    const auto seamBegin = peaks.begin() + std::ptrdiff_t((length - 0.05) * 1000);
    const auto seamEnd = peaks.begin() + std::ptrdiff_t((length + 0.45) * 1000);
    ASSERT_LE(seamEnd, peaks.end());
    const double seam = *std::max_element(seamBegin, seamEnd);
    std::vector<double> rest(peaks.begin(), seamBegin);
    rest.insert(rest.end(), seamEnd, peaks.end());
    const double usual = percentile999(rest);
    std::printf(
        "%s: the seam peaks at %.1f dBFS above 16 kHz, the rest at %.1f dBFS (99.9th "
        "percentile of 1 ms peaks)\n",
        name.c_str(), seam, usual);
    EXPECT_LE(seam - usual, 6);
}

INSTANTIATE_TEST_SUITE_P(
    GameTunes, MusicSeam, testing::Values("sailor.mid", "pirate.mid"), [](const auto& info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
