// SPDX-License-Identifier: MIT
#pragma once

#include "race/KeyCodes.h"
#include "race/RaceState.h"

// The speed that an arrow key drives, for test pilots that steer as a player would.
inline int16_t speedTowards(const RaceState& s, int16_t arrowKey) {
    switch (arrowKey) {
        case KeyCode::Down:
            return s.downSpeed;
        case KeyCode::Right:
            return s.rightSpeed;
        case KeyCode::Up:
            return s.upSpeed;
        default:
            return s.leftSpeed;
    }
}
