// SPDX-License-Identifier: MIT
#pragma once

#include "race/CourseLayout.h"
#include "race/KeyCodes.h"
#include "race/RaceState.h"

#include <array>
#include <cstdint>
#include <optional>

// The legs of a lap anticlockwise, by the arrow that drives each: down the left lane,
// right along the bottom, up the right lane and left along the top, which passes the
// four lines in their order.
inline constexpr std::array<int16_t, 4> lapLegs{KeyCode::Down, KeyCode::Right, KeyCode::Up,
                                                KeyCode::Left};

// The speed that an arrow key drives.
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

// Races along the walls and says Arr at each checkpoint, as a player would: it only reads
// the state and answers with virtual-key codes. A wall stops the ship and the next leg
// turns it; each press of the new direction brakes the old one.
class WallPilot {
public:
    explicit WallPilot(int16_t cruise) : cruise_(cruise) {}

    // The key to press before the next movement tick, or none.
    std::optional<int16_t> nextKey(const RaceState& s) {
        if (s.quarter != quarterSeen_) {
            quarterSeen_ = s.quarter;
            ++spacePresses_;
            return KeyCode::Space;
        }
        if (legDone(s)) leg_ = (leg_ + 1) % lapLegs.size();
        const int16_t key = lapLegs[leg_];
        const int16_t speed = speedTowards(s, key);
        const int others = s.downSpeed + s.rightSpeed + s.upSpeed + s.leftSpeed - speed;
        if (speed < cruise_ || others > 0) return key;
        return std::nullopt;
    }

    // A new game: the ship is back at its start, in the left lane.
    void restart(const RaceState& s) {
        leg_ = 0;
        quarterSeen_ = s.quarter;
    }

    int spacePresses() const { return spacePresses_; }

private:
    // The left and top walls stop the ship once its edge is no greater than its speed,
    // and no speed is above the top one.
    static constexpr float nearWall = 80;

    bool legDone(const RaceState& s) const {
        using namespace CourseLayout;
        switch (lapLegs[leg_]) {
            case KeyCode::Down:
                return s.shipTop + shipHeight >= bottomWallY;
            case KeyCode::Right:
                return s.shipLeft + shipWidth >= rightWallX;
            case KeyCode::Up:
                return s.shipTop <= nearWall;
            default:
                return s.shipLeft <= nearWall;
        }
    }

    int16_t cruise_;
    size_t leg_ = 0;
    int16_t quarterSeen_ = 0;
    int spacePresses_ = 0;
};
