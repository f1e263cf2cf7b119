// SPDX-License-Identifier: MIT
#include "FakeWindow.h"
#include "race/KeyCodes.h"
#include "race/Race.h"
#include "support/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

namespace {

using Log = std::vector<std::string>;

// Race, the fake window and both players report into one shared log, so a test can compare the
// order of calls across all of them. The constructor doesn't call Load, and building a Race logs
// nothing, so each test starts from an empty log.
class RaceTest : public testing::Test {
protected:
    // A derived fixture passes a start state here, to begin with speeds that would otherwise take
    // a series of key presses.
    explicit RaceTest(RaceState start = {}) : race(window, music, effect, start) {}

    // Members are built in the order they are declared: the window and players need the log, and
    // the race needs all three, so this order must stay.
    Log log;
    FakeWindow window{log};
    RecordingPlayer music{"music", log};
    RecordingPlayer effect{"effect", log};
    Race race;
};

TEST_F(RaceTest, LoadSetsBothPlayersButStartsNeither) {
    race.Load();
    EXPECT_EQ(log, (Log{"music.SetVolume -200", "music.SetFile sailor.mid", "effect.SetVolume -400",
                        "effect.SetFile Arg.wav"}));
}

TEST_F(RaceTest, ToggleGameStartsThenStopsInOrder) {
    race.ToggleGame();
    // Comparing the whole log checks the order and also fails on any extra call.
    EXPECT_EQ(log, (Log{"music.SetFile sailor.mid", "window.movementTick on", "window.clockTick on",
                        "window.banner hidden", "window.caption New (F2)", "window.ship shown",
                        "window.focusPanel", "music.StartPlayback"}));
    EXPECT_TRUE(race.state().running);

    // Without this the second comparison would also see the calls of the start.
    log.clear();
    race.ToggleGame();
    EXPECT_EQ(log, (Log{"music.SetFile sailor.mid", "window.movementTick off",
                        "window.clockTick off", "window.banner shown", "window.caption New (F2)",
                        "window.ship hidden", "window.focusPanel", "music.StopPlayback"}));
    EXPECT_FALSE(race.state().running);
    // No clock tick ran in between, so the time still has the value the start gave it.
    EXPECT_EQ(race.state().timeLeft, 600);
    EXPECT_EQ(music.file(), "sailor.mid");
    EXPECT_FALSE(music.playing());
}

TEST_F(RaceTest, GameMusicIsSetAgainAfterHowToPlaySwitchedIt) {
    // The test changes the file on the player directly, behind the race's back, so only ToggleGame
    // can bring sailor.mid back, once on the start and once on the stop.
    music.SetFile("pirate.mid");
    race.ToggleGame();
    EXPECT_EQ(music.file(), "sailor.mid");
    music.SetFile("pirate.mid");
    race.ToggleGame();
    EXPECT_EQ(music.file(), "sailor.mid");
}

TEST_F(RaceTest, StopPutsTheShipBackAndFreezesTheCounters) {
    // Keys steer in a stopped game too: this press leaves downSpeed at 10, and ToggleGame starts
    // the game without braking it.
    race.HandleKey(KeyCode::Down);
    race.ToggleGame();
    for (int i = 0; i < 5; ++i) race.GameTick();
    race.ClockTick();
    // Shows that the ship really left its start at 1560, or the check after the stop would prove
    // nothing.
    ASSERT_EQ(race.state().shipTop, 1560 + 5 * 10);

    race.ToggleGame();
    EXPECT_EQ(race.state().shipLeft, 360);
    EXPECT_EQ(race.state().shipTop, 1560);
    EXPECT_EQ(race.state().timeLeft, 599);
    EXPECT_EQ(race.state().downSpeed, 10);  // speeds carry over
    EXPECT_EQ(window.counters.time, "Time: 599");
}

TEST_F(RaceTest, SteeringFollowsTheWorkedExample) {
    struct Step {
        int16_t key, down, left, up, right;
    };
    // Each row starts from the speeds the row before left, so the order matters. In row four, Down
    // takes down from 0 to 10 and brakes right from 30 to 20.
    const Step steps[] = {
        {KeyCode::Right, 0, 0, 0, 10}, {KeyCode::Right, 0, 0, 0, 20}, {KeyCode::Right, 0, 0, 0, 30},
        {KeyCode::Down, 10, 0, 0, 20}, {KeyCode::Down, 20, 0, 0, 10}, {KeyCode::Space, 10, 0, 0, 0},
        {KeyCode::Up, 0, 0, 10, 0},    {KeyCode::Up, 0, 0, 20, 0},    {KeyCode::F2, 0, 0, 10, 0},
    };
    for (const Step& s : steps) {
        race.HandleKey(s.key);
        const RaceState& r = race.state();
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the commas inside the braces.
        EXPECT_EQ((std::array{r.downSpeed, r.leftSpeed, r.upSpeed, r.rightSpeed}),
                  (std::array{s.down, s.left, s.up, s.right}))
            << "after key " << s.key;
    }
    EXPECT_TRUE(race.state().running);  // F2 started a game with upSpeed 10
}

struct KeyCase {
    const char* what;
    int16_t key;
    std::array<int16_t, 4> before, after;  // down, left, up, right
    // GoogleTest finds PrintTo by argument-dependent lookup and prints the case's name instead of
    // its raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }
};

class SteeringCases : public RaceTest, public testing::WithParamInterface<KeyCase> {
protected:
    // GetParam is static and GoogleTest sets the parameter before it builds the fixture, so it can
    // be read while the base class is still being constructed. withSpeeds is static because no
    // member exists yet.
    SteeringCases() : RaceTest(withSpeeds(GetParam().before)) {}
    static RaceState withSpeeds(std::array<int16_t, 4> v) {
        RaceState s;
        s.downSpeed = v[0];
        s.leftSpeed = v[1];
        s.upSpeed = v[2];
        s.rightSpeed = v[3];
        return s;
    }
};

TEST_P(SteeringCases, AcceleratesThePressedDirectionAndBrakesTheRest) {
    race.HandleKey(GetParam().key);
    const RaceState& r = race.state();
    EXPECT_EQ((std::array{r.downSpeed, r.leftSpeed, r.upSpeed, r.rightSpeed}), GetParam().after);
}

// A speed stays within 0 and 80: in the first case right stays at 80 while down, left and up go
// from 10, 20 and 30 to 0, 10 and 20. The lowest and highest codes show that a key without a rule
// only brakes, at both ends of int16_t.
INSTANTIATE_TEST_SUITE_P(
    Keys, SteeringCases,
    testing::Values(
        KeyCase{"right at top speed", KeyCode::Right, {10, 20, 30, 80}, {0, 10, 20, 80}},
        KeyCase{"letter", 65, {30, 0, 10, 80}, {20, 0, 0, 70}},
        KeyCase{"F2", KeyCode::F2, {50, 50, 50, 50}, {40, 40, 40, 40}},
        KeyCase{"left", KeyCode::Left, {0, 70, 10, 0}, {0, 80, 0, 0}},
        KeyCase{"up", KeyCode::Up, {10, 10, 0, 10}, {0, 0, 10, 0}},
        KeyCase{"lowest code", INT16_MIN, {10, 0, 0, 0}, {0, 0, 0, 0}},
        KeyCase{"highest code", INT16_MAX, {0, 0, 0, 20}, {0, 0, 0, 10}}));

TEST_F(RaceTest, NinthRightPressChangesNothing) {
    // Eight presses of 10 reach the top speed of 80. The other speeds are 0, so the ninth press
    // has nothing to brake either and the whole state can be compared.
    for (int i = 0; i < 8; ++i) race.HandleKey(KeyCode::Right);
    ASSERT_EQ(race.state().rightSpeed, 80);
    const RaceState before = race.state();
    race.HandleKey(KeyCode::Right);
    EXPECT_EQ(race.state(), before);
}

TEST_F(RaceTest, SpaceCountsOneArrPerCheckpoint) {
    race.ToggleGame();
    race.HandleKey(KeyCode::Space);  // quarter 0, no Arr counted yet: nothing
    EXPECT_EQ(race.state().arrCount, 0);
    EXPECT_EQ(effect.starts(), 0);

    // Drive down the left lane and right along the bottom past Line4.
    for (int i = 0; i < 4; ++i) race.HandleKey(KeyCode::Down);
    while (race.state().downSpeed > 0) race.GameTick();
    // downSpeed is 0 by now, so these presses only build up rightSpeed, to 40.
    for (int i = 0; i < 4; ++i) race.HandleKey(KeyCode::Right);
    while (race.state().quarter == 0) race.GameTick();

    log.clear();
    // Quarter is now 1 and lastArrQuarter still 0. They differ, so this Space counts and sets
    // lastArrQuarter to 1; the next one finds them equal and does nothing.
    race.HandleKey(KeyCode::Space);
    EXPECT_EQ(log, Log{"effect.StartPlayback"});
    EXPECT_EQ(race.state().arrCount, 1);
    EXPECT_EQ(race.state().lastArrQuarter, 1);
    race.HandleKey(KeyCode::Space);
    EXPECT_EQ(race.state().arrCount, 1);
    EXPECT_EQ(effect.starts(), 1);
}

class CarryOver : public RaceTest {
protected:
    // The base class is built first, so the function that makes its start state has to be static.
    CarryOver() : RaceTest(stoppedWithRightSpeed40()) {}
    static RaceState stoppedWithRightSpeed40() {
        RaceState s;
        s.rightSpeed = 40;
        return s;
    }
};

TEST_F(CarryOver, NewButtonRestartKeepsTheFullSpeed) {
    race.ToggleGame();
    race.GameTick();
    EXPECT_EQ(race.state().shipLeft, 360 + 40);
}

TEST_F(CarryOver, F2RestartBrakesFirst) {
    race.HandleKey(KeyCode::F2);
    // The key brakes 40 to 30 before the game starts, so the first tick moves the ship by 30, not
    // 40.
    race.GameTick();
    EXPECT_EQ(race.state().shipLeft, 360 + 30);
}

TEST_F(RaceTest, LastArrQuarterCarriesIntoTheNextGame) {
    RaceState ended;
    ended.quarter = 2;
    ended.lastArrQuarter = 2;
    ended.arrCount = 3;
    // A second race on the same window and players; the fixture's own race stays idle in this
    // test.
    Race next(window, music, effect, ended);
    next.ToggleGame();  // the new game starts at quarter 0
    // The start sets quarter to 0 but leaves lastArrQuarter at 2, so this Space counts. In a fresh
    // race both are 0 and it would not.
    next.HandleKey(KeyCode::Space);
    EXPECT_EQ(next.state().arrCount, 1);
    EXPECT_EQ(next.state().lastArrQuarter, 0);
}

TEST_F(RaceTest, ArrCountedWhileIdleIsResetByTheNextStart) {
    RaceState idle;
    idle.quarter = 1;
    Race stopped(window, music, effect, idle);
    stopped.HandleKey(KeyCode::Space);
    EXPECT_EQ(stopped.state().arrCount, 1);
    EXPECT_EQ(effect.starts(), 1);
    stopped.ToggleGame();
    // The start clears the count but not lastArrQuarter, which stays at the 1 that the idle Space
    // stored.
    EXPECT_EQ(stopped.state().arrCount, 0);
    EXPECT_EQ(stopped.state().lastArrQuarter, 1);
}

TEST_F(RaceTest, TimeOutStopsOnTheFirstTickBelowZeroThenShowsHighScores) {
    RaceState seenByHighScores;
    // Copies the state at the moment the high scores appear, which shows that the stop came first.
    window.onHighScores = [&] { seenByHighScores = race.state(); };
    race.ToggleGame();
    for (int i = 0; i < 600; ++i) race.ClockTick();
    race.GameTick();
    EXPECT_TRUE(race.state().running) << "timeLeft 0 does not end the game";

    // This takes timeLeft from 0 to -1. The clock tick doesn't end the game itself; the next
    // movement tick does.
    race.ClockTick();
    log.clear();
    race.GameTick();
    EXPECT_FALSE(race.state().running);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "music.SetFile sailor.mid");
    EXPECT_EQ(log.back(), "window.showHighScores");
    EXPECT_FALSE(seenByHighScores.running);
    EXPECT_EQ(seenByHighScores.timeLeft, -1);
    EXPECT_EQ(window.counters.time, "Time: -1");
}

TEST_F(RaceTest, HoldingF2TogglesOnEveryRepeat) {
    // Each key-down toggles again, so three in a row end with a running game.
    for (bool expected : {true, false, true}) {
        race.HandleKey(KeyCode::F2);
        EXPECT_EQ(race.state().running, expected);
        EXPECT_EQ(window.movementTick, expected);
        EXPECT_EQ(window.clockTick, expected);
    }
}

}  // namespace
