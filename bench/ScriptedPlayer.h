// SPDX-License-Identifier: MIT
#pragma once

#include "support/WallPilot.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

class Form1;
class GameWatch;

// Plays the bench's session as a player would, with key events sent to the side panel:
// a short first game stopped with F2, then a whole game started with F2 again, raced
// anticlockwise along the walls with Space at each checkpoint, How to Play opened and
// closed on the way, and the name prompt answered at the time-out. It quits the event
// loop once the high scores have been shown.
class ScriptedPlayer : public QObject {
public:
    ScriptedPlayer(Form1& form, GameWatch& watch);

    void begin();

private:
    enum class Phase { Waiting, FirstGame, Pause, SecondGame, HowToPlay, ToTimeOut, Result };

    void step();
    void steer();
    void press(int key);
    void startOrStop(const char* mark);
    void enter(Phase phase);
    double phaseMs() const;

    Form1& form_;
    GameWatch& watch_;
    QTimer steps_;
    Phase phase_ = Phase::Waiting;
    int64_t phaseStart_ = 0;
    WallPilot pilot_{40};
};
