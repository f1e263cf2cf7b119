// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"
#include "SoundTest.h"

#include <filesystem>

namespace {

// The game opens its output only once its window has been painted, after its players
// have been given their volumes and files.
class OpeningOnRequest : public SoundTest {
protected:
    void makeHeld() {
        sound_ = std::make_unique<Sound>(settings());
        music_ = sound_->makeMusicPlayer();
        effect_ = sound_->makeEffectPlayer();
    }
    // SDL's disk driver makes its file when the device opens.
    bool deviceOpened() const { return std::filesystem::exists(root_ / "out.raw"); }
};

TEST_F(OpeningOnRequest, CallsWaitInOrderAndAreCarriedOutOnceTheOutputOpens) {
    writeSound("sailor.mid", heldNote(69, 5));
    makeHeld();
    music_->SetVolume(-200);
    music_->SetFile("sailor.mid");
    music_->StartPlayback();
    wait(0.3);
    EXPECT_FALSE(deviceOpened());

    sound_->open();
    sound_->waitUntilIdle();
    EXPECT_TRUE(deviceOpened());
    wait(0.5);
    const Recording recording = finish();
    const double start = recording.firstSound();
    ASSERT_GE(start, 0);
    EXPECT_GT(toneLevel(recording.between(start + 0.1, start + 0.3), 440), 100);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(OpeningOnRequest, AnOutputNeverOpenedEndsWithoutOpeningTheDevice) {
    makeHeld();
    music_->SetFile("none.mid");
    effect_->StartPlayback();
    finish();
    EXPECT_FALSE(deviceOpened());
    EXPECT_TRUE(warnings().empty());
}

}  // namespace
