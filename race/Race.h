// SPDX-License-Identifier: MIT
#pragma once

#include "race/RaceState.h"

#include <cstdint>

class RaceWindow;
class SoundPlayer;

// The game's control: start-up, the start/stop toggle, the two ticks and the
// keys. It owns the one RaceState and reaches the window and the two players
// only through their interfaces.
class Race {
public:
    // A race starts from the program's start values; tests may hand in another.
    Race(RaceWindow& window, SoundPlayer& music, SoundPlayer& effect, RaceState start = {});

    // The rules' share of the main window's Load: volumes, files and counters.
    void Load();
    void ToggleGame();
    // Timer2, every movement tick: move, then the time-out, then the checkpoints.
    void GameTick();
    // Timer1, every clock tick: count down and rewrite the three counters.
    void ClockTick();
    // A virtual-key code from the side panel; every code is valid.
    void HandleKey(int16_t keyCode);

    const RaceState& state() const { return state_; }

private:
    void CheckTimeOut();

    RaceWindow& window_;
    SoundPlayer& music_;
    SoundPlayer& effect_;
    RaceState state_;
};
