// SPDX-License-Identifier: MIT
#pragma once

#include "race/CourseLayout.h"

#include <cstdint>

// A game lasts a minute: 600 clock ticks of 100 ms.
inline constexpr int16_t timeAtStart = 600;

// Every variable of a race. One instance lives for the whole run; stopping a
// game keeps the counters, so the high-score window can read them afterwards.
struct RaceState {
    // Twips per movement tick, each a multiple of 10 from 0 to 80.
    int16_t downSpeed = 0;
    int16_t upSpeed = 0;
    int16_t leftSpeed = 0;
    int16_t rightSpeed = 0;

    int16_t arrCount = 0;
    int16_t timeLeft = timeAtStart;  // clock ticks of 100 ms
    int16_t laps = 0;
    int16_t quarter = 0;         // the next checkpoint: 0 bottom, 1 right, 2 top, 3 finish
    int16_t lastArrQuarter = 0;  // the quarter of the last counted Arr
    int16_t checksPassed = 0;

    // The top-left corner of the ship's box, in twips.
    float shipLeft = CourseLayout::shipStartLeft;
    float shipTop = CourseLayout::shipStartTop;

    bool running = false;

    bool operator==(const RaceState&) const = default;
};
