// SPDX-License-Identifier: MIT
#include "support/RecordingMeasures.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

const std::filesystem::path committed = BRELMOOR_COMMITTED_SOUNDS;

// Something like music under the cry: a few steady tones and a little noise.
std::vector<float> music(std::size_t frames, int rate, float level) {
    std::mt19937 random(7);
    // A little noise even under no music, as a recording has.
    std::normal_distribution<float> noise(0, std::max(level / 10, 1.0f));
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        out[i] =
            level * float(0.5 * std::sin(2 * M_PI * 196 * t) + 0.3 * std::sin(2 * M_PI * 587 * t) +
                          0.2 * std::sin(2 * M_PI * 1318 * t)) +
            noise(random);
    }
    return out;
}

std::vector<float> cry() {
    std::ifstream in(committed / "Arg.wav", std::ios::binary);
    const WavSummary wav = readWav({std::istreambuf_iterator<char>(in), {}});
    std::vector<float> samples(wav.samples.begin(), wav.samples.end());
    return samples;
}

// The cry repeats its voice's period for most of its length, so only a template long
// enough to hold its attack finds its first frame rather than one period later.
TEST(CryOnset, FindsTheFirstFrameAndTheGainOverMusic) {
    const std::vector<float> sound = cry();
    ASSERT_GT(sound.size(), 22050u / 2);
    const int rate = 22050;
    const std::vector<float> hundredMs(sound.begin(), sound.begin() + rate / 10);
    struct Case {
        std::size_t at;
        float gain;
        float musicLevel;
    };
    for (const Case c : {Case{3000, 81.0f / 128, 3000}, Case{4567, 81.0f / 128, 8000},
                         Case{5000, 0.3f, 3000}, Case{2500, 1.0f, 0}}) {
        std::vector<float> recording = music(rate * 2, rate, c.musicLevel);
        for (std::size_t i = 0; i < sound.size(); ++i) recording[c.at + i] += c.gain * sound[i];
        const auto found = bestMatch(recording, hundredMs, 1000, 1000 + rate / 4 * 2);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->frame, c.at) << "music level " << c.musicLevel;
        EXPECT_NEAR(found->gain, c.gain, 0.04) << "music level " << c.musicLevel;
        EXPECT_GT(found->correlation, 0.6);
    }
}

TEST(CryOnset, FindsNothingWhereTheTemplateDoesNotFit) {
    const std::vector<float> recording(1000, 1.0f), sound(400, 1.0f);
    EXPECT_FALSE(bestMatch(recording, sound, 601, 900));
    EXPECT_FALSE(bestMatch(recording, {}, 0, 900));
    const auto last = bestMatch(recording, sound, 0, 5000);
    ASSERT_TRUE(last);
    EXPECT_LE(last->frame, 600u);
}

// Blocks of 441 frames from a server whose clock runs 450 ppm fast, each arriving 0 to
// 8 ms late and about once a second at once.
TEST(RecordingClock, FollowsAServerClockThatDrifts) {
    const int rate = 44100;
    const double origin = 5e9, nsPerFrame = 1e9 / rate / (1 + 450e-6);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> late(0, 8e6);
    std::vector<BlockArrival> arrivals;
    for (std::size_t frames = 441; frames < std::size_t(rate) * 120; frames += 441) {
        const bool atOnce = frames % (441 * 100) == 0;
        const double left = origin + double(frames) * nsPerFrame;
        arrivals.push_back({frames, int64_t(left + (atOnce ? 20e3 : late(random)))});
    }
    const auto clock = fitRecordingClock(arrivals, rate, std::size_t(rate) * 2);
    ASSERT_TRUE(clock);
    EXPECT_NEAR(clock->driftPpm(rate), 450, 10);
    for (const double frame : {0.0, 44100.0 * 60, 44100.0 * 119}) {
        EXPECT_NEAR(clock->timeOf(frame), origin + frame * nsPerFrame, 0.2e6) << frame;
        EXPECT_NEAR(clock->frameAt(origin + frame * nsPerFrame), frame, 10) << frame;
    }
    EXPECT_FALSE(fitRecordingClock({arrivals.front()}, rate, std::size_t(rate) * 2));
}

// A null sink's clock changes its rate when a stream comes or goes: here from 450 ppm
// fast to 250 ppm slow at 60 s. A fit near each moment follows it; one fit over the
// whole recording is milliseconds off.
TEST(RecordingClock, FollowsARateThatChangesWhenReadNearTheMoment) {
    const int rate = 44100;
    const double fast = 1e9 / rate / (1 + 450e-6), slow = 1e9 / rate / (1 - 250e-6);
    const double change = 60.0 * rate, origin = 5e9;
    const auto truth = [&](double frame) {
        return origin + std::min(frame, change) * fast + std::max(0.0, frame - change) * slow;
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<double> late(0, 3e6);
    std::vector<BlockArrival> arrivals;
    for (std::size_t frames = 44; frames < std::size_t(rate) * 120; frames += 44) {
        const bool atOnce = frames % (44 * 50) == 0;
        arrivals.push_back(
            {frames, int64_t(truth(double(frames)) + (atOnce ? 10e3 : late(random)))});
    }
    const auto whole = fitRecordingClock(arrivals, rate, std::size_t(rate));
    ASSERT_TRUE(whole);
    double worst = 0;
    for (const double seconds : {10.0, 30.0, 55.0, 70.0, 100.0}) {
        const double frame = seconds * rate, at = truth(frame);
        const auto near =
            fitRecordingClockBetween(arrivals, rate, int64_t(at - 5e9), int64_t(at + 5e9));
        ASSERT_TRUE(near) << seconds;
        EXPECT_NEAR(near->timeOf(frame), at, 0.4e6) << seconds;
        worst = std::max(worst, std::abs(whole->timeOf(frame) - at));
    }
    EXPECT_GT(worst, 2e6);
}

TEST(Underruns, CountsRunsOfZerosInEveryChannel) {
    // Stereo, mostly music; zeros in both channels for 10, 22 and 30 frames, in one
    // channel only for 40, and in both for the last 25.
    std::vector<int16_t> stereo(2 * 1000, 100);
    const auto silence = [&](std::size_t from, std::size_t frames, bool both) {
        for (std::size_t f = from; f < from + frames; ++f) {
            stereo[2 * f] = 0;
            if (both) stereo[2 * f + 1] = 0;
        }
    };
    silence(100, 10, true);
    silence(200, 22, true);
    silence(300, 30, true);
    silence(400, 40, false);
    silence(975, 25, true);
    EXPECT_EQ(zeroRuns(stereo, 2, 0, 1000, 22), (std::vector<std::size_t>{22, 30, 25}));
    EXPECT_EQ(zeroRuns(stereo, 2, 0, 1000, 1), (std::vector<std::size_t>{10, 22, 30, 25}));
    EXPECT_EQ(zeroRuns(stereo, 2, 210, 340, 22), (std::vector<std::size_t>{30}));
    EXPECT_TRUE(zeroRuns(stereo, 2, 0, 150, 22).empty());
    std::vector<std::size_t> starts;
    zeroRuns(stereo, 2, 0, 1000, 22, &starts);
    EXPECT_EQ(starts, (std::vector<std::size_t>{200, 300, 975}));
}

}  // namespace
