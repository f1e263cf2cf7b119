// SPDX-License-Identifier: MIT
#include "FakeWindow.h"
#include "race/KeyCodes.h"
#include "race/Race.h"
#include "support/RecordingPlayer.h"
#include "support/Steering.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

namespace {

// Steers along the walls, anticlockwise: down the left lane, right along the
// bottom, up the right lane, left along the top. It only reads the state and
// answers with key codes, as a player would.
class WallHugger {
public:
    // The key to press before the next movement tick, or none.
    std::optional<int16_t> nextKey(const RaceState& s) {
        if (s.quarter != quarterSeen) {
            quarterSeen = s.quarter;
            ++spacePresses;
            return KeyCode::Space;
        }
        if (legDone(s)) leg = (leg + 1) % 4;
        const int16_t key = legKeys[leg];
        if (speedTowards(s, key) < cruise || othersMoving(s, key)) return key;
        return std::nullopt;
    }

    int spacePresses = 0;

private:
    static constexpr int16_t legKeys[4] = {KeyCode::Down, KeyCode::Right, KeyCode::Up,
                                           KeyCode::Left};
    static constexpr int16_t cruise = 30;

    bool legDone(const RaceState& s) const {
        switch (legKeys[leg]) {
            case KeyCode::Down:
                return s.shipTop + 255 >= 3630;
            case KeyCode::Right:
                return s.shipLeft + 285 >= 3000;
            case KeyCode::Up:
                return s.shipTop <= cruise;
            default:
                return s.shipLeft <= cruise;
        }
    }
    static bool othersMoving(const RaceState& s, int16_t key) {
        return s.downSpeed + s.rightSpeed + s.upSpeed + s.leftSpeed > speedTowards(s, key);
    }

    int leg = 0;
    int16_t quarterSeen = 0;
};

TEST(WholeGame, RunsAndEndsByItselfOnSimulatedTime) {
    std::vector<std::string> log;
    FakeWindow window(log);
    RecordingPlayer music("music", log), effect("effect", log);
    Race race(window, music, effect);
    race.Load();

    bool stoppedBeforeHighScores = false;
    RaceState atHighScores;
    window.onHighScores = [&] {
        stoppedBeforeHighScores =
            !race.state().running && !window.movementTick && !window.clockTick;
        atHighScores = race.state();
    };

    WallHugger pilot;
    race.HandleKey(KeyCode::F2);
    ASSERT_TRUE(race.state().running);

    // Two timers started together, on simulated milliseconds: the 12 ms
    // movement tick and the 100 ms clock. Where both fall due, the clock runs
    // first, as it was armed first.
    int clockTicks = 0;
    int movementTicks = 0;
    int movementTicksAfterMinusOne = -1;
    for (int ms = 1; race.state().running && ms < 70'000; ++ms) {
        if (ms % 100 == 0) {
            race.ClockTick();
            ++clockTicks;
        }
        if (ms % 12 == 0) {
            if (race.state().timeLeft < 0) ++movementTicksAfterMinusOne;
            if (auto key = pilot.nextKey(race.state())) race.HandleKey(*key);
            race.GameTick();
            ++movementTicks;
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
    EXPECT_EQ(atHighScores.arrCount, pilot.spacePresses);
    EXPECT_EQ(atHighScores.arrCount, atHighScores.checksPassed);
    EXPECT_EQ(effect.starts(), pilot.spacePresses);
    EXPECT_EQ(window.counters.time, "Time: -1");
    EXPECT_TRUE(window.banner);
    EXPECT_FALSE(window.ship);
    EXPECT_EQ(race.state(), atHighScores) << "nothing changes after the time-out";
}

}  // namespace
