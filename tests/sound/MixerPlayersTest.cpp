// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"
#include "SoundTest.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int16_t cryPeak = 16000;
// A tenth of a second, in which the cry is found by its pitch.
constexpr double window = 0.1;

double decibels(double ratio) { return 20 * std::log10(ratio); }

using MixerPlayers = SoundTest;

TEST_F(MixerPlayers, CryAtMinus400PeaksFourDecibelsBelowItsFileAndPlaysOnce) {
    writeSound("Arg.wav", fixtureWav(tone(1000, 0.3, cryPeak)));
    open();
    effect_->SetVolume(-400);
    effect_->SetFile("Arg.wav");
    sound_->waitUntilIdle();
    effect_->StartPlayback();
    wait(0.6);
    const Recording recording = finish();

    EXPECT_NEAR(decibels(double(peak(recording.between(0, recording.seconds()))) / cryPeak), -4,
                0.5);
    ASSERT_GE(recording.firstSound(), 0);
    EXPECT_NEAR(recording.lastSound() - recording.firstSound(), 0.3, 0.01);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(MixerPlayers, EachCryStartsTheSoundAgainFromItsBeginning) {
    // A short burst and a long silence within the one file.
    auto samples = tone(1000, 0.1, cryPeak);
    samples.resize(std::size_t(0.6 * fixtureRate), 0);
    writeSound("Arg.wav", fixtureWav(samples));
    open();
    effect_->SetFile("Arg.wav");
    sound_->waitUntilIdle();
    effect_->StartPlayback();
    wait(0.3);
    effect_->StartPlayback();
    wait(0.7);
    const Recording recording = finish();

    const double first = recording.firstSound();
    ASSERT_GE(first, 0);
    EXPECT_GT(peak(recording.between(first, first + 0.1)), 0);
    EXPECT_EQ(peak(recording.between(first + 0.12, first + 0.18)), 0);
    // The second burst comes with the second start, not after the file's own silence.
    const double second = first + 0.12 + [&] {
        const auto rest = recording.between(first + 0.12, recording.seconds());
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] != 0) return double(i) / Recording::rate;
        }
        return -1.0;
    }();
    EXPECT_NEAR(second - first, 0.3, 0.07);
    EXPECT_NEAR(recording.lastSound() - second, 0.1, 0.01);
}

TEST_F(MixerPlayers, MusicAtMinus200SoundsAndRepeatsPastItsLength) {
    // Half a second long: a note, then a rest.
    writeSound("sailor.mid", fluteTune({{69, 0, 0.3}}, 0.5));
    open();
    music_->SetVolume(-200);
    music_->SetFile("sailor.mid");
    sound_->waitUntilIdle();
    music_->StartPlayback();
    wait(2.1);
    const Recording recording = finish();

    const double start = recording.firstSound();
    ASSERT_GE(start, 0);
    for (int pass = 0; pass < 4; ++pass) {
        const double note = start + 0.5 * pass;
        EXPECT_GT(toneLevel(recording.between(note + 0.05, note + 0.25), 440), 100)
            << "pass " << pass;
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(MixerPlayers, StopSilencesTheMusicAndStartPlaysItAgain) {
    writeSound("sailor.mid", heldNote(69, 5));
    open();
    music_->SetFile("sailor.mid");
    sound_->waitUntilIdle();
    music_->StartPlayback();
    wait(0.5);
    music_->StopPlayback();
    wait(0.6);
    music_->StartPlayback();
    wait(0.4);
    const Recording recording = finish();

    const double start = recording.firstSound();
    ASSERT_GE(start, 0);
    EXPECT_GT(peak(recording.between(start, start + 0.4)), 0);
    // Once the buffers that were already mixed have drained, all is silent.
    EXPECT_EQ(peak(recording.between(start + 0.6, start + 1.0)), 0);
    EXPECT_GT(toneLevel(recording.between(start + 1.2, start + 1.4), 440), 100);
}

struct Ending {
    const char* name;
    void (*end)(SoundPlayer& music);
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class MusicEndings : public SoundTest, public testing::WithParamInterface<Ending> {};

// A tune that stops or gives way to another fades out over some milliseconds, not
// cut off mid-waveform with a click.
TEST_P(MusicEndings, FadeOutInsteadOfCuttingOff) {
    writeSound("sailor.mid", heldNote(lowKey, 5));
    writeSound("pirate.mid", heldNote(highKey, 5));
    open();
    music_->SetVolume(0);
    music_->SetFile("sailor.mid");
    sound_->waitUntilIdle();
    music_->StartPlayback();
    wait(0.5);
    GetParam().end(*music_);
    wait(0.5);
    const Recording recording = finish();

    const double start = recording.firstSound();
    ASSERT_GE(start, 0);
    const int loud = peak(recording.between(start + 0.2, start + 0.4));
    // Up to the end of the output, whose own fade is waited for only so long.
    const int step = largestStepToSilence(recording.between(start, start + 0.9));
    std::printf("%s: the largest step to silence is %d against a peak of %d\n", GetParam().name,
                step, loud);
    EXPECT_GT(loud, 2000);
    EXPECT_LT(step, loud / 100);
}

const Ending endings[] = {
    {"Stop", [](SoundPlayer& music) { music.StopPlayback(); }},
    {"SwitchOfTune",
     [](SoundPlayer& music) {
         music.SetFile("pirate.mid");
         music.StartPlayback();
     }},
};

INSTANTIATE_TEST_SUITE_P(Each, MusicEndings, testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerPlayers, SetFileSwitchesTheMusicBetweenTunes) {
    writeSound("sailor.mid", heldNote(lowKey, 5));
    writeSound("pirate.mid", heldNote(highKey, 5));
    open();
    music_->SetFile("sailor.mid");
    music_->StartPlayback();
    wait(0.6);
    music_->SetFile("pirate.mid");
    music_->StartPlayback();
    wait(0.6);
    music_->StopPlayback();
    music_->SetFile("sailor.mid");
    music_->StartPlayback();
    wait(0.6);
    const Recording recording = finish();

    const auto heard = notesOf(recording);
    EXPECT_EQ(tunesOf(heard), "LHL");
    // A note left sounding from the tune before would show beside the new one; the
    // windows at a switch hold both and are left out.
    for (std::size_t i = 1; i + 1 < heard.size(); ++i) {
        if (heard[i - 1].note == heard[i].note && heard[i + 1].note == heard[i].note) {
            EXPECT_LT(heard[i].other, 0.1) << "window " << i;
        }
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(MixerPlayers, MusicAndCryPlayAtOnceEachAtItsOwnVolume) {
    constexpr double cryFrequency = 2000;
    writeSound("sailor.mid", heldNote(lowKey, 5));
    writeSound("Arg.wav", fixtureWav(tone(cryFrequency, 0.4, cryPeak)));
    open();
    music_->SetVolume(-200);
    music_->SetFile("sailor.mid");
    effect_->SetVolume(-400);
    effect_->SetFile("Arg.wav");
    sound_->waitUntilIdle();
    music_->StartPlayback();
    wait(0.6);
    effect_->StartPlayback();
    wait(0.8);
    const Recording recording = finish();

    // Find the cry by its pitch.
    double cryStart = -1;
    for (double t = 0; t + window <= recording.seconds(); t += window / 4) {
        if (toneLevel(recording.between(t, t + window), cryFrequency) > 1000) {
            cryStart = t + window;
            break;
        }
    }
    ASSERT_GT(cryStart, 0.3);
    const double low = keyFrequency(lowKey);
    const double musicBefore = toneLevel(recording.between(cryStart - 0.25, cryStart - 0.1), low);
    const double musicWith = toneLevel(recording.between(cryStart, cryStart + 0.15), low);
    const double musicAfter = toneLevel(recording.between(cryStart + 0.45, cryStart + 0.6), low);
    EXPECT_GT(musicBefore, 100);
    EXPECT_NEAR(musicWith / musicBefore, 1, 0.25);
    EXPECT_NEAR(musicAfter / musicBefore, 1, 0.25);
    // The cry at -400 over the music, still at its own level.
    EXPECT_NEAR(
        decibels(toneLevel(recording.between(cryStart, cryStart + 0.15), cryFrequency) / cryPeak),
        -4, 0.5);
    EXPECT_LT(toneLevel(recording.between(cryStart + 0.45, cryStart + 0.6), cryFrequency), 50);
}

}  // namespace
