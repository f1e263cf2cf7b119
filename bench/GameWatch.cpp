// SPDX-License-Identifier: MIT
#include "GameWatch.h"

#include "ui/Form1.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QTimer>

#include <cstdlib>

using namespace bench;

namespace {

bool speedsDiffer(const RaceState& a, const RaceState& b) {
    return a.downSpeed != b.downSpeed || a.upSpeed != b.upSpeed || a.leftSpeed != b.leftSpeed ||
           a.rightSpeed != b.rightSpeed;
}

double pixels(const QRegion& region) {
    double sum = 0;
    for (const QRect& r : region) sum += double(r.width()) * double(r.height());
    return sum;
}

}  // namespace

GameWatch::GameWatch(Form1& form) : form_(form) {
    timer2_ = form.findChild<QTimer*>("Timer2");
    panel_ = form.findChild<QWidget*>("Picture1");
    timer2_->installEventFilter(this);
    panel_->installEventFilter(this);
    // Made after the window's own connection, so it runs once the tick has been handled.
    connect(timer2_, &QTimer::timeout, this, &GameWatch::tickDone);
    frames_ = std::make_unique<FrameWatch>(
        form, [this](const QPaintEvent& event) { return frameStarted(event); },
        [this](int64_t at) { frameDone(at); });
}

GameWatch::Moment GameWatch::now() {
    return {nowNs(), cpuSeconds(), threadTimes(), peakResidentKiB()};
}

void GameWatch::mark(const std::string& name) { marks_[name] = now(); }

bool GameWatch::eventFilter(QObject* object, QEvent* event) {
    if (object == timer2_ && event->type() == QEvent::Timer) {
        tickArrived(nowNs());
    } else if (object == panel_ && event->type() == QEvent::KeyPress && !insideKey_) {
        keyArrived(object, event);
        return true;
    }
    return false;
}

// The panel handles the key here, inside the filter, so the speeds before and after it
// can be compared; the key is handled once, as without the filter.
void GameWatch::keyArrived(QObject* panel, QEvent* event) {
    const int64_t arrived = nowNs();
    const RaceState before = form_.raceState();
    const bool wasRunning = timer2_->isActive();
    insideKey_ = true;
    panel->event(event);
    insideKey_ = false;
    const bool running = timer2_->isActive();
    if (wasRunning == running) {
        if (running && speedsDiffer(before, form_.raceState()))
            keysAwaitingTick_.push_back(arrived);
        return;
    }
    // Read after the key, as reading /proc takes a while; the game started or stopped
    // as the key arrived.
    Moment moment = now();
    moment.at = arrived;
    if (running) {
        games_.push_back({moment, {}, 0, false});
        inGame_ = true;
        lastTick_ = arrived;
        shipLeft_ = form_.raceState().shipLeft;
        shipTop_ = form_.raceState().shipTop;
    } else {
        gameEnded(moment, false);
    }
}

void GameWatch::tickArrived(int64_t at) {
    if (!inGame_) return;
    intervals_.push_back({ms(at - lastTick_), at});
    lastTick_ = at;
    ++games_.back().ticks;
    // The tick that times out opens the name prompt before it returns.
    if (form_.raceState().timeLeft < 0) timeOut_ = now();
}

// A key shows on screen in the first frame after the tick that moved the ship with its
// new speeds; a key after which the ship did not move has nothing to show.
void GameWatch::tickDone() {
    const RaceState& s = form_.raceState();
    const bool moved = s.shipLeft != shipLeft_ || s.shipTop != shipTop_;
    shipLeft_ = s.shipLeft;
    shipTop_ = s.shipTop;
    if (moved && s.running) {
        keysAwaitingFrame_.insert(keysAwaitingFrame_.end(), keysAwaitingTick_.begin(),
                                  keysAwaitingTick_.end());
    } else {
        keysNotShown_ += int(keysAwaitingTick_.size());
    }
    keysAwaitingTick_.clear();
    if (inGame_ && !s.running) gameEnded(timeOut_, true);
}

void GameWatch::gameEnded(const Moment& end, bool timedOut) {
    inGame_ = false;
    games_.back().end = end;
    games_.back().timedOut = timedOut;
    keysNotShown_ += int(keysAwaitingTick_.size() + keysAwaitingFrame_.size());
    keysAwaitingTick_.clear();
    keysAwaitingFrame_.clear();
}

// Only a frame that shows a key is followed to its end, so the watch adds no work to
// the other frames.
bool GameWatch::frameStarted(const QPaintEvent& event) {
    if (inGame_) {
        ++framesInGames_;
        pixelsInGames_ += pixels(event.region());
    }
    if (keysAwaitingFrame_.empty()) return false;
    keysInFrame_.insert(keysInFrame_.end(), keysAwaitingFrame_.begin(), keysAwaitingFrame_.end());
    keysAwaitingFrame_.clear();
    return true;
}

void GameWatch::frameDone(int64_t at) {
    for (const int64_t key : keysInFrame_) keyToFrameMs_.push_back(ms(at - key));
    keysInFrame_.clear();
}

const GameWatch::Moment* GameWatch::markNamed(const std::string& name) const {
    const auto found = marks_.find(name);
    return found == marks_.end() ? nullptr : &found->second;
}

void GameWatch::printShares(const Moment& from, const Moment& to, const std::string& name) const {
    const double wall = double(to.at - from.at) / 1e9;
    report("cpuShare." + name, (to.cpu - from.cpu) / wall);
    std::map<std::string, double> byName;
    for (const auto& [id, thread] : to.threads) {
        const auto before = from.threads.find(id);
        byName[thread.name] +=
            thread.seconds - (before == from.threads.end() ? 0 : before->second.seconds);
    }
    for (const auto& [thread, seconds] : byName) {
        if (seconds > 0) report("threadShare." + name + "." + thread, seconds / wall);
    }
}

void GameWatch::printFigures() const {
    std::vector<double> all;
    for (const Interval& i : intervals_) all.push_back(i.ms);
    reportSpread("interval", spreadOf(all));
    // The intervals that end within 100 ms of each scripted moment and of the time-out.
    auto around = marks_;
    for (const Game& g : games_) {
        if (g.timedOut) around["timeOut"] = g.end;
    }
    for (const auto& [name, moment] : around) {
        double longest = 0;
        for (const Interval& i : intervals_) {
            if (std::abs(i.end - moment.at) <= 100'000'000) longest = std::max(longest, i.ms);
        }
        report("intervalAround." + name + ".max", longest);
    }
    report("games", double(games_.size()));
    for (std::size_t n = 0; n < games_.size(); ++n) {
        const Game& g = games_[n];
        const std::string name = "game" + std::to_string(n + 1);
        report(name + ".ticks", g.ticks);
        report(name + ".seconds", double(g.end.at - g.start.at) / 1e9);
        report(name + ".timedOut", g.timedOut);
        if (g.timedOut) printShares(g.start, g.end, name);
    }
    const Moment* racing = markNamed("start2");
    const Moment* help = markNamed("howToPlayOpen");
    if (racing && help) printShares(*racing, *help, "racingWithMusic");
    if (help) report("peakKiB.withMusic", double(help->peakKiB));
    reportSpread("keyToFrame", spreadOf(keyToFrameMs_));
    report("keyToFrame.notShown", keysNotShown_);
    report("frames", framesInGames_);
    report("framePixels.mean", framesInGames_ ? pixelsInGames_ / framesInGames_ : 0);
    report("laps", form_.raceState().laps);
    report("ars", form_.raceState().arrCount);
    report("peakKiB", double(peakResidentKiB()));
}
