// SPDX-License-Identifier: MIT
#include "EventSource.h"

#include "race/KeyCodes.h"
#include "support/WallPilot.h"

#include <array>

namespace {

struct MoodRates {
    double key;     // chance of a key-down in a millisecond
    double f2;      // share of F2 among random keys
    double toggle;  // chance of a click on New in a millisecond of a game
};

// The lap driver almost never stops a game, so most of its games time out.
constexpr std::array<MoodRates, 3> moodRates{{
    {1.0 / 25, 0.0, 1.0 / 1'000'000},
    {1.0 / 15, 0.0005, 1.0 / 60'000},
    {1.0 / 4, 0.05, 1.0 / 1'000},
}};

// A stopped game waits for New or F2 a little under half a second on average.
constexpr double restartChance = 1.0 / 400;

}  // namespace

PlayEvent EventSource::next(const RaceState& state) {
    while (due_.empty()) passOneMillisecond(state);
    const PlayEvent e = due_.front();
    due_.pop_front();
    return e;
}

void EventSource::passOneMillisecond(const RaceState& state) {
    if (--moodLeft_ <= 0) pickMood();
    if (state.running != wasRunning_) {
        wasRunning_ = state.running;
        timers_.restart();
        leg_ = 0;  // the ship is back at its start, in the left lane
        legMoving_ = false;
    }
    const MoodRates& rates = moodRates[int(mood_)];
    if (state.running) {
        const SimulatedTimers::Due due = timers_.advance();
        if (due.clock) due_.push_back(PlayEvent::clock());
        if (due.movement) due_.push_back(PlayEvent::tick());
    }
    if (chance(rates.key))
        due_.push_back(PlayEvent::keyDown(mood_ == Mood::Laps ? lapKey(state) : anyKey(rates.f2)));
    if (chance(state.running ? rates.toggle : restartChance))
        due_.push_back(chance(0.5) ? PlayEvent::toggle() : PlayEvent::keyDown(KeyCode::F2));
}

void EventSource::pickMood() {
    const int roll = pick(0, 99);
    mood_ = roll < 60 ? Mood::Laps : roll < 90 ? Mood::Random : Mood::Restless;
    moodLeft_ = pick(2'000, 60'000);
}

int16_t EventSource::lapKey(const RaceState& state) {
    int16_t speed = speedTowards(state, lapLegs[leg_]);
    if (legMoving_ && speed == 0) {
        leg_ = chance(0.85) ? (leg_ + 1) % 4 : pick(0, 3);
        cruise_ = int16_t(10 * pick(1, 8));
        legMoving_ = false;
        speed = speedTowards(state, lapLegs[leg_]);
    }
    legMoving_ = legMoving_ || speed > 0;
    if (speed < cruise_) return lapLegs[leg_];
    return chance(0.5) ? KeyCode::Space : anyKey(0);
}

// Mostly the keys the steering knows, else any code at all.
int16_t EventSource::anyKey(double f2Share) {
    static constexpr std::array<int16_t, 5> steering{KeyCode::Space, KeyCode::Left, KeyCode::Up,
                                                     KeyCode::Right, KeyCode::Down};
    if (chance(f2Share)) return KeyCode::F2;
    if (chance(0.8)) return steering[pick(0, 4)];
    return int16_t(pick(INT16_MIN, INT16_MAX));
}
