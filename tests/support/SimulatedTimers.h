// SPDX-License-Identifier: MIT
#pragma once

#include "race/RaceWindow.h"

// The game's two timers, started together, on simulated milliseconds counted from the
// start: the clock (Timer1) and the movement tick (Timer2). Where both fall due, the
// clock comes first, as it is armed first.
class SimulatedTimers {
public:
    struct Due {
        bool clock = false;
        bool movement = false;
    };

    // One millisecond more, and the timers that fall due at its end.
    Due advance() {
        ++sinceStart_;
        return {sinceStart_ % clockTickMs == 0, sinceStart_ % movementTickMs == 0};
    }
    void restart() { sinceStart_ = 0; }
    int sinceStart() const { return sinceStart_; }

private:
    int sinceStart_ = 0;
};
