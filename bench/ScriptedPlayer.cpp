// SPDX-License-Identifier: MIT
#include "ScriptedPlayer.h"

#include "GameWatch.h"
#include "Measures.h"
#include "ui/Form1.h"
#include "ui/VirtualKeys.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>

#include <cstdio>

namespace {

// A player's key repeat is about 30 a second.
constexpr int stepMs = 33;
// The sound device has opened well before the first game.
constexpr double waitingMs = 1000, firstGameMs = 3000, pauseMs = 600;
// Counted from the start of the second game: 50 s of racing and 3 s of How to Play leave about 7 s
// of a 60.1 s game to run to the time-out.
constexpr double racingBeforeHelpMs = 50'000, helpOpenMs = 3000;

// The Qt key a player presses for one of the pilot's virtual-key codes.
Qt::Key qtKeyOf(int16_t virtualKey) {
    // Inverts virtualKeyCode by trying the keys the pilot may ask for, so the mapping stays in one
    // place. A key the pilot newly uses has to be added here, or it is pressed as Key_unknown.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
        if (virtualKeyCode(key) == virtualKey) return key;
    return Qt::Key_unknown;
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(Form1& form, GameWatch& watch) : form_(form), watch_(watch) {
    steps_.setTimerType(Qt::PreciseTimer);
    steps_.setInterval(stepMs);
    connect(&steps_, &QTimer::timeout, this, &ScriptedPlayer::step);
}

// Restarts the phase clock before the first step, so the opening wait counts from here and not
// from the constructor.
void ScriptedPlayer::begin() {
    enter(Phase::Waiting);
    steps_.start();
}

// Each change of phase goes through here, so that phaseMs() counts from the latest one.
void ScriptedPlayer::enter(Phase phase) {
    phase_ = phase;
    phaseStart_ = bench::nowNs();
}

double ScriptedPlayer::phaseMs() const { return bench::ms(bench::nowNs() - phaseStart_); }

// sendEvent returns once the event has been handled, so the caller can read the new race state
// straight after. It goes to the widget directly and does not depend on the keyboard focus.
void ScriptedPlayer::press(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.findChild<QWidget*>("Picture1"), &event);
}

// The mark comes before the key, so that it precedes whatever F2 sets off. The pilot restarts
// after it, from the state the key has left.
void ScriptedPlayer::startOrStop(const char* mark) {
    watch_.mark(mark);
    press(Qt::Key_F2);
    pilot_.restart(form_.raceState());
}

// One timer tick does the work of one phase: it waits or steers until the phase is over, then acts
// once and enters the next.
void ScriptedPlayer::step() {
    switch (phase_) {
        case Phase::Waiting:
            if (phaseMs() < waitingMs) return;
            startOrStop("start1");
            return enter(Phase::FirstGame);
        case Phase::FirstGame:
            if (phaseMs() < firstGameMs) return steer();
            startOrStop("stop1");
            return enter(Phase::Pause);
        case Phase::Pause:
            if (phaseMs() < pauseMs) return;
            startOrStop("start2");
            // The bench starts its bare timer now, to run beside the whole game.
            std::printf("@started 1\n");
            // The bench reads this through a pipe, where a buffered line would reach it late.
            std::fflush(stdout);
            return enter(Phase::SecondGame);
        case Phase::SecondGame:
            if (phaseMs() < racingBeforeHelpMs) return steer();
            watch_.mark("howToPlayOpen");
            form_.findChild<QPushButton*>("Command4")->click();
            return enter(Phase::HowToPlay);
        case Phase::HowToPlay:
            if (phaseMs() < helpOpenMs) return steer();
            watch_.mark("howToPlayClose");
            // As its close box does, which also sets the game music again.
            form_.findChild<QWidget*>("Form3")->close();
            return enter(Phase::ToTimeOut);
        case Phase::ToTimeOut:
            // This phase ends by the prompt and not by a time. The cast gives null for no modal
            // widget or for another kind, and steering goes on.
            if (auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                prompt->setTextValue("Bench");
                prompt->accept();
                return enter(Phase::Result);
            }
            return steer();
        case Phase::Result:
            if (phaseMs() > 500 && watch_.gamesEnded() == 2) QCoreApplication::exit(0);
            return;
    }
}

// Between games there is nothing to steer, and the pilot may also have no key for this step;
// neither sends an event.
void ScriptedPlayer::steer() {
    const RaceState& s = form_.raceState();
    if (!s.running) return;
    if (const auto key = pilot_.nextKey(s)) press(qtKeyOf(*key));
}
