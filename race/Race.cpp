// SPDX-License-Identifier: MIT
#include "race/Race.h"

#include "race/CounterTexts.h"
#include "race/CourseLayout.h"
#include "race/KeyCodes.h"
#include "race/Movement.h"
#include "race/RaceWindow.h"
#include "race/SoundFiles.h"
#include "sound/SoundPlayer.h"

namespace {

constexpr int16_t speedStep = 10;
constexpr int16_t topSpeed = 80;

// The pressed direction speeds up to the top speed; every other direction is
// braked by one step. A speed of 9 or less is left alone by the brake.
void steer(int16_t& speed, bool pressed) {
    if (pressed) {
        if (speed < topSpeed) speed = int16_t(speed + speedStep);
    } else if (speed > 9) {
        speed = int16_t(speed - speedStep);
    }
}

// The clock and the counters a game starts from.
void resetCounters(RaceState& state) {
    state.timeLeft = timeAtStart;
    state.laps = 0;
    state.arrCount = 0;
    state.quarter = 0;
}

}  // namespace

Race::Race(RaceWindow& window, SoundPlayer& music, SoundPlayer& effect, RaceState start)
    : window_(window), music_(music), effect_(effect), state_(start) {}

// The speeds, lastArrQuarter and checksPassed are not touched here: they begin
// at 0 with the record.
void Race::Load() {
    music_.SetVolume(-200);
    music_.SetFile(SoundFile::gameMusic);
    effect_.SetVolume(-400);
    effect_.SetFile(SoundFile::cry);
    resetCounters(state_);
}

// Neither branch touches the speeds or lastArrQuarter, so they carry over into
// the next game; the stop keeps the counters for the high-score window.
void Race::ToggleGame() {
    // How to Play may have switched the music, so the game music is set again
    // on every call.
    music_.SetFile(SoundFile::gameMusic);
    if (state_.running) {
        window_.setMovementTickEnabled(false);
        state_.running = false;
        window_.setClockTickEnabled(false);
        window_.setBannerVisible(true);
        window_.setNewButtonCaption(newButtonCaption);
        // Hidden before it moves back, so the jump is never seen.
        window_.setShipVisible(false);
        state_.shipLeft = CourseLayout::shipStartLeft;
        state_.shipTop = CourseLayout::shipStartTop;
        window_.focusPanel();
        music_.StopPlayback();
    } else {
        window_.setMovementTickEnabled(true);
        state_.running = true;
        window_.setClockTickEnabled(true);
        window_.setBannerVisible(false);
        window_.setNewButtonCaption(newButtonCaption);
        window_.setShipVisible(true);
        window_.focusPanel();
        resetCounters(state_);
        state_.checksPassed = 0;
        music_.StartPlayback();
    }
}

// The checkpoint step runs even after a time-out has stopped the game; at the
// start position it finds nothing to count.
void Race::GameTick() {
    MoveShip(state_);
    CheckTimeOut();
    AdvanceCheckpoint(state_);
}

void Race::CheckTimeOut() {
    if (state_.timeLeft < 0) {
        ToggleGame();
        window_.showHighScores();
    }
}

// The clock only counts; the time-out is seen by the next movement tick.
void Race::ClockTick() {
    --state_.timeLeft;
    window_.showCounters(countersOf(state_));
}

void Race::HandleKey(int16_t keyCode) {
    steer(state_.downSpeed, keyCode == KeyCode::Down);
    steer(state_.leftSpeed, keyCode == KeyCode::Left);
    steer(state_.upSpeed, keyCode == KeyCode::Up);
    steer(state_.rightSpeed, keyCode == KeyCode::Right);

    // One Arr counts per checkpoint stretch: again only once quarter has moved on.
    if (keyCode == KeyCode::Space && state_.quarter != state_.lastArrQuarter) {
        effect_.StartPlayback();
        ++state_.arrCount;
        state_.lastArrQuarter = state_.quarter;
    }
    if (keyCode == KeyCode::F2) ToggleGame();
}
