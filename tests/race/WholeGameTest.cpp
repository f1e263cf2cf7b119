// SPDX-License-Identifier: MIT
#include "FakeWindow.h"
#include "race/KeyCodes.h"
#include "race/Race.h"
#include "support/RecordingPlayer.h"
#include "support/SimulatedTimers.h"
#include "support/WallPilot.h"

#include <gtest/gtest.h>

namespace {

// Plays one whole game on simulated time: clock ticks, pilot keys and movement ticks go straight
// to the race until it stops itself, and its final state is compared with the one seen when the
// high scores came up.
TEST(WholeGame, RunsAndEndsByItselfOnSimulatedTime) {
    std::vector<std::string> log;
    FakeWindow window(log);
    RecordingPlayer music("music", log), effect("effect", log);
    Race race(window, music, effect);
    race.Load();

    bool stoppedBeforeHighScores = false;
    RaceState atHighScores;
    // The state is copied at the moment of the call, so the last check can show that nothing
    // changed afterwards.
    window.onHighScores = [&] {
        stoppedBeforeHighScores =
            !race.state().running && !window.movementTick && !window.clockTick;
        atHighScores = race.state();
    };

    WallPilot pilot(30);
    race.HandleKey(KeyCode::F2);
    ASSERT_TRUE(race.state().running);

    SimulatedTimers timers;
    int clockTicks = 0;
    int movementTicks = 0;
    int movementTicksAfterMinusOne = -1;
    // The limit on simulated time makes a game that never stops fail the check after the loop
    // instead of hanging the test.
    while (race.state().running && timers.sinceStart() < 70'000) {
        const SimulatedTimers::Due due = timers.advance();
        if (due.clock) {
            race.ClockTick();
            ++clockTicks;
        }
        if (due.movement) {
            // Counting starts at -1, so the first movement tick that finds the time below zero
            // brings it to 0 and a second would bring it to 1.
            if (race.state().timeLeft < 0) ++movementTicksAfterMinusOne;
            if (auto key = pilot.nextKey(race.state())) race.HandleKey(*key);
            race.GameTick();
            ++movementTicks;
            // A lap is four checks: after 2 laps and 3 quarters, 11 have been passed.
            EXPECT_EQ(race.state().checksPassed, 4 * race.state().laps + race.state().quarter);
        }
    }

    EXPECT_FALSE(race.state().running);
    EXPECT_EQ(clockTicks, 601);
    EXPECT_EQ(movementTicksAfterMinusOne, 0) << "the first tick after -1 stops the game";
    EXPECT_TRUE(stoppedBeforeHighScores);
    EXPECT_EQ(log.back(), "window.showHighScores");

    EXPECT_GE(atHighScores.laps, 1);
    EXPECT_EQ(atHighScores.checksPassed, 4 * atHighScores.laps + atHighScores.quarter);
    EXPECT_EQ(atHighScores.arrCount, pilot.spacePresses());
    EXPECT_EQ(atHighScores.arrCount, atHighScores.checksPassed);
    EXPECT_EQ(effect.starts(), pilot.spacePresses());
    EXPECT_EQ(window.counters.time, "Time: -1");
    EXPECT_TRUE(window.banner);
    EXPECT_FALSE(window.ship);
    EXPECT_EQ(race.state(), atHighScores) << "nothing changes after the time-out";
}

}  // namespace
