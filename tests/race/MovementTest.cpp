// SPDX-License-Identifier: MIT
#include "race/Movement.h"
#include "race/RaceState.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

namespace {

struct Speeds {
    int16_t left = 0, right = 0, up = 0, down = 0;
};

RaceState at(float left, float top, Speeds v) {
    RaceState s;
    s.shipLeft = left;
    s.shipTop = top;
    s.leftSpeed = v.left;
    s.rightSpeed = v.right;
    s.upSpeed = v.up;
    s.downSpeed = v.down;
    return s;
}

struct MoveCase {
    const char* what;
    RaceState start;
    int ticks;
    float left, top;
    Speeds after;
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }
};

class MoveShipCases : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveShipCases, EndsWhereTheRulesPutIt) {
    const MoveCase& c = GetParam();
    RaceState s = c.start;
    for (int i = 0; i < c.ticks; ++i) MoveShip(s);
    EXPECT_EQ(s.shipLeft, c.left);
    EXPECT_EQ(s.shipTop, c.top);
    EXPECT_EQ(s.leftSpeed, c.after.left);
    EXPECT_EQ(s.rightSpeed, c.after.right);
    EXPECT_EQ(s.upSpeed, c.after.up);
    EXPECT_EQ(s.downSpeed, c.after.down);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, MoveShipCases,
    testing::Values(
        // Against the table's right side, moving left: two moves, then blocked 5 short.
        MoveCase{"table right, tick 1", at(2000, 1500, {.left = 30}), 1, 1970, 1500, {.left = 30}},
        MoveCase{"table right, tick 2", at(2000, 1500, {.left = 30}), 2, 1940, 1500, {.left = 30}},
        MoveCase{"table right, tick 3", at(2000, 1500, {.left = 30}), 3, 1940, 1500, {}},
        MoveCase{"table right, then 10 again", at(1940, 1500, {.left = 10}), 1, 1940, 1500, {}},
        // Overshoot at the right wall: the far edge ends at 3075, then the speed is zeroed.
        MoveCase{"right wall, tick 1", at(2710, 1500, {.right = 80}), 1, 2790, 1500, {.right = 80}},
        MoveCase{"right wall, tick 2", at(2710, 1500, {.right = 80}), 2, 2790, 1500, {}},
        // Diagonal at the table's top-left corner: the down phase sees the new x.
        MoveCase{"corner", at(850, 700, {.right = 10, .down = 40}), 1, 860, 700, {.right = 10}},
        MoveCase{"corner, sliding on",
                 at(850, 700, {.right = 10, .down = 40}),
                 3,
                 880,
                 700,
                 {.right = 10}},
        // Left wall: stops one speed short, resting 10 from the wall.
        MoveCase{"left wall, tick 2", at(170, 1560, {.left = 80}), 2, 10, 1560, {.left = 80}},
        MoveCase{"left wall, tick 3", at(170, 1560, {.left = 80}), 3, 10, 1560, {}},
        MoveCase{"opposite speeds",
                 at(360, 1560, {.left = 10, .right = 70}),
                 1,
                 420,
                 1560,
                 {.left = 10, .right = 70}},
        MoveCase{"no speed, no move", at(360, 1560, {}), 1, 360, 1560, {}},
        MoveCase{"left edge equal to speed", at(80, 1560, {.left = 80}), 1, 80, 1560, {}},
        MoveCase{"top edge equal to speed", at(360, 80, {.up = 80}), 1, 360, 80, {}},
        MoveCase{"right edge on the wall", at(2715, 100, {.right = 10}), 1, 2715, 100, {}},
        MoveCase{"bottom edge on the wall", at(360, 3375, {.down = 10}), 1, 360, 3375, {}},
        MoveCase{"bottom wall overshoot", at(360, 3370, {.down = 80}), 1, 360, 3450, {.down = 80}},
        // A gap equal to the speed is closed; the edges then only touch.
        MoveCase{"gap equal to speed", at(845, 1500, {.right = 10}), 1, 855, 1500, {.right = 10}},
        MoveCase{"gap below speed", at(845, 1500, {.right = 20}), 1, 845, 1500, {}},
        MoveCase{"up into the table", at(1300, 2760, {.up = 30}), 1, 1300, 2760, {}},
        MoveCase{"up beside the table", at(1300, 2790, {.up = 30}), 1, 1300, 2760, {.up = 30}},
        // Touching edges are no overlap: sliding along the table's top is free.
        MoveCase{"bottom on table top", at(1000, 735, {.right = 10}), 1, 1010, 735, {.right = 10}},
        MoveCase{"left on table top", at(1300, 735, {.left = 10}), 1, 1290, 735, {.left = 10}}),
    [](const testing::TestParamInfo<MoveCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

struct CheckpointCase {
    int16_t quarter;
    float left, top;
    int16_t quarterAfter;
    int16_t lapsAdded;
    friend void PrintTo(const CheckpointCase& c, std::ostream* os) {
        *os << "quarter " << c.quarter << " at " << c.left << "," << c.top;
    }
};

class AdvanceCheckpointCases : public testing::TestWithParam<CheckpointCase> {};

TEST_P(AdvanceCheckpointCases, StepsOnlyPastTheNextLine) {
    const CheckpointCase& c = GetParam();
    RaceState s = at(c.left, c.top, {});
    s.quarter = c.quarter;
    s.laps = 2;
    s.checksPassed = int16_t(4 * s.laps + c.quarter);
    AdvanceCheckpoint(s);
    EXPECT_EQ(s.quarter, c.quarterAfter);
    EXPECT_EQ(s.laps, 2 + c.lapsAdded);
    EXPECT_EQ(s.checksPassed, 4 * s.laps + s.quarter);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, AdvanceCheckpointCases,
    testing::Values(CheckpointCase{0, 1250, 3000, 1,
                                   0},  // right edge 1535 past Line4, below the table
                    CheckpointCase{0, 1240, 3000, 0, 0},  // right edge 1525 short of Line4
                    CheckpointCase{0, 360, 1560, 0, 0},   // the start position counts nothing
                    CheckpointCase{0, 360, 2000, 0, 0},   // down the left lane first: nothing
                    CheckpointCase{1, 2000, 1850, 2, 0},  // top above Line3, right of the table
                    CheckpointCase{1, 2000, 1860, 1, 0},  // exactly on Line3 is not past it
                    CheckpointCase{1, 1930, 1500, 1, 0},  // not yet wholly right of the table
                    CheckpointCase{2, 1520, 500, 3, 0},   // left of Line2, above the table
                    CheckpointCase{2, 1530, 500, 2, 0},   // exactly on Line2
                    CheckpointCase{3, 500, 1610, 0, 1},   // bottom 1865 past the finish line: a lap
                    CheckpointCase{3, 1140, 1700, 3, 0},  // left edge on the table's left edge
                    CheckpointCase{3, 500, 1600, 3, 0},   // bottom 1855 still above the finish line
                    // Staying where a transition was made makes no further one.
                    CheckpointCase{1, 1250, 3000, 1, 0}, CheckpointCase{2, 2000, 1850, 2, 0},
                    CheckpointCase{3, 1520, 500, 3, 0}, CheckpointCase{0, 500, 1610, 0, 0}));

}  // namespace
