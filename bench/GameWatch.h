// SPDX-License-Identifier: MIT
#pragma once

#include "FrameWatch.h"
#include "Measures.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

class Form1;
class QPaintEvent;
class QTimer;

// Watches the real game window from outside its classes: each movement tick as it
// arrives (an event filter on the QTimer named Timer2) and after the game has handled it
// (a connection made after the window's own), each key that reaches the side panel
// Picture1, and each frame Form1 paints. Nothing in the game knows of it.
class GameWatch : public QObject {
public:
    explicit GameWatch(Form1& form);

    // A scripted moment, taken just before the script acts, so the tick intervals near it
    // can be told apart. The name is a word.
    void mark(const std::string& name);

    int gamesEnded() const { return int(games_.size()) - (inGame_ ? 1 : 0); }

    // Prints every figure as "@name value" lines.
    void printFigures() const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct Moment {
        int64_t at = 0;
        double cpu = 0;
        std::map<int, bench::ThreadTime> threads;
        long peakKiB = 0;
    };
    struct Game {
        Moment start, end;
        int ticks = 0;
        bool timedOut = false;
    };
    struct Interval {
        double ms = 0;
        int64_t end = 0;
    };

    static Moment now();
    void keyArrived(QObject* panel, QEvent* event);
    void tickArrived(int64_t at);
    void tickDone();
    bool frameStarted(const QPaintEvent& event);
    void frameDone(int64_t at);
    void gameEnded(const Moment& end, bool timedOut);
    const Moment* markNamed(const std::string& name) const;
    void printShares(const Moment& from, const Moment& to, const std::string& name) const;

    Form1& form_;
    QTimer* timer2_ = nullptr;
    QObject* panel_ = nullptr;
    std::unique_ptr<FrameWatch> frames_;

    std::vector<Game> games_;
    bool inGame_ = false;
    bool insideKey_ = false;
    int64_t lastTick_ = 0;
    std::vector<Interval> intervals_;
    std::map<std::string, Moment> marks_;
    Moment timeOut_;  // taken as the tick that times out arrives

    float shipLeft_ = 0, shipTop_ = 0;
    std::vector<int64_t> keysAwaitingTick_, keysAwaitingFrame_, keysInFrame_;
    int keysNotShown_ = 0;
    std::vector<double> keyToFrameMs_;

    int framesInGames_ = 0;
    double pixelsInGames_ = 0;
};
