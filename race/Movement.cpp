// SPDX-License-Identifier: MIT
#include "race/Movement.h"

#include "race/CourseLayout.h"
#include "race/RaceState.h"

namespace {

// Every edge is a float, so each sum with a speed is rounded to single
// precision before it is compared or stored. All values are whole twips far
// below 2^24, so the arithmetic is exact.
constexpr float tableLeft = CourseLayout::tableLeft;
constexpr float tableRight = float(CourseLayout::tableLeft) + float(CourseLayout::tableWidth);
constexpr float tableTop = CourseLayout::tableTop;
constexpr float tableBottom = float(CourseLayout::tableTop) + float(CourseLayout::tableHeight);
constexpr float rightWall = CourseLayout::rightWallX;
constexpr float bottomWall = CourseLayout::bottomWallY;

float shipLeft(const RaceState& s) { return s.shipLeft; }
float shipRight(const RaceState& s) { return s.shipLeft + float(CourseLayout::shipWidth); }
float shipTop(const RaceState& s) { return s.shipTop; }
float shipBottom(const RaceState& s) { return s.shipTop + float(CourseLayout::shipHeight); }

}  // namespace

// Each phase first asks whether its move would reach into the table from the
// side it approaches, then takes the wall step with what speed is left. A
// blocked ship stops where it is, short of the table by less than its speed.
void MoveShip(RaceState& s) {
    if (shipLeft(s) < tableRight + float(s.leftSpeed) && shipBottom(s) > tableTop &&
        tableBottom > shipTop(s) && shipLeft(s) >= tableLeft)
        s.leftSpeed = 0;
    // The left wall compares the position with the speed, so the ship stops
    // short of it and its left edge stays above 0.
    if (s.leftSpeed > 0) {
        if (shipLeft(s) > float(s.leftSpeed))
            s.shipLeft = shipLeft(s) - float(s.leftSpeed);
        else
            s.leftSpeed = 0;
    }

    if (tableLeft - float(s.rightSpeed) < shipRight(s) && shipBottom(s) > tableTop &&
        tableBottom > shipTop(s) && tableRight >= shipLeft(s))
        s.rightSpeed = 0;
    // The right wall is tested before the move, so the ship may end up to one
    // speed past it; the next tick then stops it there.
    if (s.rightSpeed > 0) {
        if (shipRight(s) < rightWall)
            s.shipLeft = shipLeft(s) + float(s.rightSpeed);
        else
            s.rightSpeed = 0;
    }

    if (shipTop(s) < tableBottom + float(s.upSpeed) && shipRight(s) > tableLeft &&
        tableRight > shipLeft(s) && shipTop(s) >= tableTop)
        s.upSpeed = 0;
    if (s.upSpeed > 0) {
        if (shipTop(s) > float(s.upSpeed))
            s.shipTop = shipTop(s) - float(s.upSpeed);
        else
            s.upSpeed = 0;
    }

    if (shipBottom(s) > tableTop - float(s.downSpeed) && shipRight(s) > tableLeft &&
        tableRight > shipLeft(s) && tableBottom >= shipTop(s))
        s.downSpeed = 0;
    if (s.downSpeed > 0) {
        if (shipBottom(s) < bottomWall)
            s.shipTop = shipTop(s) + float(s.downSpeed);
        else
            s.downSpeed = 0;
    }
}

// The line test looks at the ship's leading edge for an anticlockwise lap; the
// table test says which lane the ship is in. The tests run in order, each on
// the quarter the one before may have just set.
void AdvanceCheckpoint(RaceState& s) {
    if (s.quarter == 0 && shipRight(s) > float(CourseLayout::bottomCheckX) &&
        shipTop(s) > tableBottom) {
        s.quarter = 1;
        ++s.checksPassed;
    }
    if (s.quarter == 1 && shipTop(s) < float(CourseLayout::rightCheckY) &&
        shipLeft(s) > tableRight) {
        s.quarter = 2;
        ++s.checksPassed;
    }
    if (s.quarter == 2 && shipLeft(s) < float(CourseLayout::topCheckX) &&
        shipBottom(s) < tableTop) {
        s.quarter = 3;
        ++s.checksPassed;
    }
    if (s.quarter == 3 && shipBottom(s) > float(CourseLayout::finishLineY) &&
        shipLeft(s) < tableLeft) {
        s.quarter = 0;
        ++s.laps;
        ++s.checksPassed;
    }
}
