// SPDX-License-Identifier: MIT
#pragma once

#include "RandomPlay.h"
#include "support/SimulatedTimers.h"

#include <cstdint>
#include <deque>
#include <random>

// A restless player on simulated milliseconds. While a game runs, the two timers
// tick as SimulatedTimers has them; keys come at random moments, and now and then
// the New button. Its mood changes every few seconds: driving laps anticlockwise
// (on the pilots' legs, but turning where the table or a wall stops it, and now
// and then onto a random leg), pressing keys at random, or hammering F2 and New.
class EventSource {
public:
    explicit EventSource(uint64_t seed) : random_(seed) {}

    // The next event, chosen with a look at the race as it stands.
    PlayEvent next(const RaceState& state);

private:
    enum class Mood { Laps, Random, Restless };

    void passOneMillisecond(const RaceState& state);
    void pickMood();
    int16_t lapKey(const RaceState& state);
    int16_t anyKey(double f2Share);
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    std::mt19937_64 random_;
    std::deque<PlayEvent> due_;
    Mood mood_ = Mood::Laps;
    int moodLeft_ = 0;  // ms until the mood changes
    SimulatedTimers timers_;
    bool wasRunning_ = false;
    // The lap driver holds one direction, a leg, until a wall or the table
    // stops it, at a cruising speed chosen for the leg.
    int leg_ = 0;
    int16_t cruise_ = 40;
    bool legMoving_ = false;
};
