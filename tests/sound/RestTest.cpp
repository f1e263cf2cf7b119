// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"
#include "SoundTest.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// At rest the output holds no device: SDL's audio threads have ended and the disk driver's
// file is closed. SDL's disk driver makes its file afresh at each opening, so the
// recording after a rest holds only what played since.
class Rest : public SoundTest {
protected:
    static constexpr auto restAfter = 300ms;

    void openResting() {
        SoundSettings settings = this->settings();
        settings.restAfter = restAfter;
        open(settings);
    }

    static bool sdlAudioThreadRuns() {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            if (name.starts_with("SDLAudio")) return true;
        }
        return false;
    }

    bool recordingOpen() const {
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (std::filesystem::read_symlink(fd.path(), error) == root_ / "out.raw") return true;
        }
        return false;
    }

    bool atRest() const { return !sdlAudioThreadRuns() && !recordingOpen(); }

    // Polls, so the test does not depend on the worker's exact moment.
    static bool within(std::chrono::milliseconds longest, auto holds) {
        const auto deadline = std::chrono::steady_clock::now() + longest;
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    bool restsWithin(std::chrono::milliseconds longest) const {
        return within(longest, [this] { return atRest(); });
    }
    // SDL's audio thread names itself once it runs, a moment after the device opens.
    static bool audioThreadStartsWithin(std::chrono::milliseconds longest) {
        return within(longest, [] { return sdlAudioThreadRuns(); });
    }
};

TEST_F(Rest, NothingIsOpenUntilASoundStartsAndSoonAfterItHasEnded) {
    // A cry of a second, so that a busy machine cannot let it end before it is looked at.
    writeSound("Arg.wav", fixtureWav(tone(1000, 1.0, 16000)));
    writeSound("sailor.mid", heldNote(69, 5));
    openResting();
    effect_->SetFile("Arg.wav");
    music_->SetFile("sailor.mid");
    sound_->waitUntilIdle();
    wait(0.5);
    EXPECT_TRUE(atRest());

    effect_->StartPlayback();
    sound_->waitUntilIdle();
    EXPECT_TRUE(audioThreadStartsWithin(500ms));
    EXPECT_TRUE(restsWithin(1s + restAfter + 1500ms));

    // The music holds the device for as long as it plays, past the rest's time.
    music_->StartPlayback();
    wait(1.0);
    EXPECT_FALSE(atRest());
    music_->StopPlayback();
    EXPECT_TRUE(restsWithin(restAfter + 1500ms));
    EXPECT_TRUE(warnings().empty());
}

// The start comes at once after the device has closed, and the sound and the files are
// still loaded: the cry plays from its beginning, with its whole burst.
TEST_F(Rest, AStartRightAfterTheCloseOfARestPlaysFromTheBeginning) {
    auto samples = tone(1000, 0.1, 16000);
    samples.resize(std::size_t(0.3 * fixtureRate), 0);
    writeSound("Arg.wav", fixtureWav(samples));
    openResting();
    effect_->SetFile("Arg.wav");
    effect_->StartPlayback();
    sound_->waitUntilIdle();
    ASSERT_TRUE(restsWithin(restAfter + 1500ms));
    // The file goes, so only the loaded cry can play.
    std::filesystem::remove(sounds_ / "Arg.wav");
    effect_->StartPlayback();
    wait(0.4);
    const Recording recording = finish();

    const double first = recording.firstSound();
    ASSERT_GE(first, 0);
    EXPECT_NEAR(recording.lastSound() - first, 0.1, 0.005);
    // Its first 10 ms, sample for sample as the file holds them.
    const auto start = recording.between(first, first + 0.01);
    ASSERT_EQ(start.size(), 441u);
    for (std::size_t i = 0; i < start.size(); ++i) {
        ASSERT_NEAR(start[i], samples[i], 1) << "sample " << i;
    }
    EXPECT_TRUE(warnings().empty());
}

}  // namespace
