// SPDX-License-Identifier: MIT
#include "RandomPlay.h"
#include "race/KeyCodes.h"

#include <array>
#include <sstream>

namespace {

// The course as the rules promise it, written out rather than read from
// CourseLayout, so that a wrong layout shows as a broken rule.
constexpr float tableLeft = 1140, tableRight = 1935, tableTop = 990, tableBottom = 2745;
constexpr float shipWidth = 285, shipHeight = 255;
// At the start the ship's right edge is at 360 + 285 = 645, well left of the table's edge at 1140.
constexpr float startLeft = 360, startTop = 1560;
// The right and bottom walls are tested before the move, so the ship may end
// up to one top speed, less 5 twips, past them.
constexpr float farthestRight = 3075, farthestBottom = 3705;
// Used only to tell a stop at a wall from a stop at the table when counting coverage; the limits
// the ship must keep are the two above.
constexpr float rightWall = 3000, bottomWall = 3630;

// Gives the before and after lines of a failure report, in the same layout so that they can be
// compared by eye.
std::string describeState(const RaceState& s) {
    std::ostringstream out;
    out << "speeds down " << s.downSpeed << " left " << s.leftSpeed << " up " << s.upSpeed
        << " right " << s.rightSpeed << ", ship " << s.shipLeft << "," << s.shipTop << ", time "
        << s.timeLeft << ", laps " << s.laps << ", quarter " << s.quarter << ", checks "
        << s.checksPassed << ", arrs " << s.arrCount << ", lastArrQuarter " << s.lastArrQuarter
        << (s.running ? ", running" : ", stopped");
    return out.str();
}

}  // namespace

// What one event did, and the first rule it broke.
struct RulesChecker::Verdict {
    bool started = false;   // the event started a game
    bool timedOut = false;  // a tick that found the time run out
    // Null while no rule is broken. It points at the string literal passed to require, so nothing
    // has to own it.
    const char* broken = nullptr;

    // Keeps the first broken rule and ignores later ones, so the order of the checks decides which
    // name is reported. Shrinking compares that name, so rewording a rule is harmless but giving
    // two rules the same text would merge them.
    void require(bool ok, const char* rule) {
        if (!ok && broken == nullptr) broken = rule;
    }
};

RulesChecker::RulesChecker() {
    // The callback runs in the middle of an event, while the race is showing the high scores. It
    // records what held at that moment, for checkGameControl to compare once the event is over. It
    // captures this, so the checker must stay where it was built.
    window_.onHighScores = [this] {
        ++highScoresShown_;
        const RaceState& s = race_.state();
        stoppedBeforeHighScores_ = !s.running && !window_.movementTick && !window_.clockTick;
        atHighScores_ = s;
    };
    race_.Load();
}

std::optional<BrokenRule> RulesChecker::run(const PlayEvent& event) {
    // Counted before the early return, so that events which never reach the race still take a
    // number. The index then matches the position in the caller's sequence, which shrinking relies
    // on to cut after the failure.
    const size_t index = eventsRun_++;
    if (!reachesRace(event)) return std::nullopt;
    // These must be copies taken before the event, because state() refers to the live race.
    const Before before{race_.state(), window_.counters, effect_.starts()};
    // Reset for each event, so the count afterwards tells how often this one event showed the high
    // scores.
    highScoresShown_ = 0;
    log_.clear();  // nothing reads it, so it need not grow
    deliver(event);

    Verdict v;
    v.started = !before.state.running && state().running;
    // Judged by the time before the tick: 0 lets the game go on, -1 ends it.
    v.timedOut = event.kind == PlayEvent::Kind::Tick && before.state.timeLeft < 0;
    checkAlways(v);
    checkGameControl(v, event, before);
    checkSpeeds(v, event, before.state);
    checkShip(v, event, before.state);
    checkCounters(v, event, before);
    if (v.broken == nullptr) return std::nullopt;
    // The rule name stays free of numbers so that it can be compared between replays; the index
    // and both states go into the details.
    return BrokenRule{v.broken,
                      "event " + std::to_string(index) + " (" + describe({event}) +
                          ")\n  before: " + describeState(before.state) +
                          "\n  after:  " + describeState(state()),
                      index};
}

// A tick or clock event whose timer is disabled never reaches the race.
bool RulesChecker::reachesRace(const PlayEvent& event) const {
    switch (event.kind) {
        case PlayEvent::Kind::Tick:
            return window_.movementTick;
        case PlayEvent::Kind::Clock:
            return window_.clockTick;
        // Keys and the New button work in a stopped game too, so they always get through.
        default:
            return true;
    }
}

void RulesChecker::deliver(const PlayEvent& event) {
    switch (event.kind) {
        case PlayEvent::Kind::Key:
            race_.HandleKey(event.key);
            break;
        case PlayEvent::Kind::Tick:
            race_.GameTick();
            break;
        case PlayEvent::Kind::Clock:
            race_.ClockTick();
            break;
        case PlayEvent::Kind::Toggle:
            race_.ToggleGame();
            break;
    }
}

// Rules that must hold after every event that reaches the race, whatever it was. They look only at
// the present state, not at what changed.
void RulesChecker::checkAlways(Verdict& v) const {
    const RaceState& s = state();
    for (int16_t speed : {s.downSpeed, s.leftSpeed, s.upSpeed, s.rightSpeed})
        v.require(speed >= 0 && speed <= 80 && speed % 10 == 0,
                  "each speed is a multiple of 10 from 0 to 80");

    // The comparisons are strict: a ship with shipLeft 855 has its right edge at 1140, just
    // touching the table, and passes.
    const float right = s.shipLeft + shipWidth, bottom = s.shipTop + shipHeight;
    // Edges that only touch are no overlap.
    v.require(!(s.shipLeft < tableRight && right > tableLeft && s.shipTop < tableBottom &&
                bottom > tableTop),
              "the ship never overlaps the table");
    // Left and top must stay above 0, while right and bottom may pass their walls by up to 75
    // twips.
    v.require(s.shipLeft > 0 && s.shipTop > 0 && right <= farthestRight && bottom <= farthestBottom,
              "the ship stays inside the course");
    v.require(s.running || (s.shipLeft == startLeft && s.shipTop == startTop),
              "a stopped game keeps the ship at its start");

    // Two laps and quarter 3 make 4 x 2 + 3 = 11 checkpoints.
    v.require(s.checksPassed == 4 * s.laps + s.quarter, "checksPassed is 4 x laps + quarter");
    v.require(s.quarter >= 0 && s.quarter <= 3 && s.lastArrQuarter >= 0 && s.lastArrQuarter <= 3,
              "quarter and lastArrQuarter stay from 0 to 3");
    // There is no lower limit, because the time goes below 0 before a movement tick ends the game.
    v.require(s.timeLeft <= 600, "the time never exceeds 600");

    v.require(window_.movementTick == s.running && window_.clockTick == s.running,
              "both timers run exactly while a game runs");
    v.require(
        music_.playing() == s.running && window_.banner == !s.running && window_.ship == s.running,
        "music, banner and ship follow the game");
}

void RulesChecker::checkGameControl(Verdict& v, const PlayEvent& e, const Before& before) {
    const RaceState& s = state();
    // F2 arrives as a key and the button as a toggle, but both must switch the game, so they share
    // one rule.
    const bool toggles = e.kind == PlayEvent::Kind::Toggle ||
                         (e.kind == PlayEvent::Kind::Key && e.key == KeyCode::F2);
    if (toggles) {
        v.require(s.running != before.state.running, "New and F2 start or stop the game");
        v.require(music_.file() == "sailor.mid" && window_.caption == "New (F2)",
                  "every toggle sets the game music and the caption");
    } else if (v.timedOut) {
        v.require(!s.running, "the first tick that sees the time below 0 ends the game");
    } else {
        v.require(s.running == before.state.running,
                  "a game starts or stops only by New, F2 or the time-out");
    }

    // An exact count, so showing the scores twice at a time-out fails as well as showing them at
    // any other event.
    v.require(highScoresShown_ == (v.timedOut ? 1 : 0),
              "the high scores show exactly at the time-out");
    if (v.timedOut) {
        v.require(stoppedBeforeHighScores_, "the high scores show after the stop");
        // Compares the copy made in the callback with the state after the event, so a change made
        // after the scores appeared is caught.
        v.require(atHighScores_ == s, "nothing changes after the high scores show");
        ++coverage_.timeOuts;
    }
    if (v.started) {
        // Speeds and lastArrQuarter are left out on purpose: they carry over from one game to the
        // next.
        v.require(s.timeLeft == 600 && s.laps == 0 && s.quarter == 0 && s.checksPassed == 0 &&
                      s.arrCount == 0,
                  "a start resets the time and the counters");
        ++coverage_.games;
    }
}

void RulesChecker::checkSpeeds(Verdict& v, const PlayEvent& e, const RaceState& before) const {
    const RaceState& s = state();
    // Each row holds an arrow's key code, its speed before the event and its speed after. Space,
    // F2 and other keys match no row, so they brake all four.
    const std::array<std::array<int16_t, 3>, 4> speeds{{
        {KeyCode::Down, before.downSpeed, s.downSpeed},
        {KeyCode::Left, before.leftSpeed, s.leftSpeed},
        {KeyCode::Up, before.upSpeed, s.upSpeed},
        {KeyCode::Right, before.rightSpeed, s.rightSpeed},
    }};
    for (const auto& [code, was, is] : speeds) {
        if (e.kind == PlayEvent::Kind::Key) {
            // Every key takes each speed one step towards its goal: the top
            // speed for the pressed arrow, a standstill for the rest.
            const int16_t goal = e.key == code ? 80 : 0;
            // With Right pressed, a rightSpeed of 70 goes to 80 and one of 80 stays, while a
            // leftSpeed of 20 goes to 10. Speeds are multiples of 10 from 0 to 80, so a step never
            // overshoots its goal.
            const int step = was == goal ? 0 : (goal > was ? 10 : -10);
            v.require(is == was + step, "a key takes each speed one step towards its goal");
        } else if (e.kind == PlayEvent::Kind::Tick) {
            // A wall or the table may stop a direction, but a tick may not slow it partway or
            // speed it up.
            v.require(is == was || is == 0, "a tick only ever stops a speed");
        } else {
            v.require(is == was, "only keys and ticks change the speeds");
        }
    }
}

void RulesChecker::checkShip(Verdict& v, const PlayEvent& e, const RaceState& before) {
    const RaceState& s = state();
    if (e.kind != PlayEvent::Kind::Tick || v.timedOut) {
        // An event that stops the game puts the ship back at its start, which checkAlways tests. A
        // start passes here because the stopped ship was already there.
        if (s.running)
            v.require(s.shipLeft == before.shipLeft && s.shipTop == before.shipTop,
                      "only a tick moves the ship");
        return;
    }
    // A direction that kept its speed moved by it; a stopped one did not move.
    v.require(s.shipLeft - before.shipLeft == float(s.rightSpeed - s.leftSpeed) &&
                  s.shipTop - before.shipTop == float(s.downSpeed - s.upSpeed),
              "a tick moves the ship by exactly the speeds it keeps");

    // A speed stopped where its wall would have let it move was stopped by the
    // table. Left and up run first on their axis; right and down see the ship
    // where the earlier phase left it, which is where it ends.
    const bool leftAtTable =
        before.leftSpeed > 0 && s.leftSpeed == 0 && before.shipLeft > float(before.leftSpeed);
    // With shipLeft at 840 the right edge is at 1125, far from the wall at 3000, so only the table
    // can have stopped it.
    const bool rightAtTable =
        before.rightSpeed > 0 && s.rightSpeed == 0 && s.shipLeft + shipWidth < rightWall;
    // Uses the position before the tick, since up moves first. A ship at 2750 with upSpeed 10 is
    // nowhere near the top wall, so a stop there counts for the table.
    const bool upAtTable =
        before.upSpeed > 0 && s.upSpeed == 0 && before.shipTop > float(before.upSpeed);
    const bool downAtTable =
        before.downSpeed > 0 && s.downSpeed == 0 && s.shipTop + shipHeight < bottomWall;
    // Each bool adds 0 or 1, so a tick that stops two directions counts twice. This measures
    // coverage only and cannot break a rule.
    coverage_.tableStops += leftAtTable + rightAtTable + upAtTable + downAtTable;
}

void RulesChecker::checkCounters(Verdict& v, const PlayEvent& e, const Before& before) {
    const RaceState& s = state();
    const RaceState& was = before.state;
    const bool tick = e.kind == PlayEvent::Kind::Tick;
    const bool clock = e.kind == PlayEvent::Kind::Clock;

    // A start resets these counters, which checkGameControl tests, so comparing them with the game
    // before would fail wrongly.
    if (!v.started) {
        const int passed = s.checksPassed - was.checksPassed;
        if (tick && !v.timedOut)
            v.require(passed == 0 || passed == 1, "at most one checkpoint per tick");
        else
            v.require(passed == 0, "checkpoints count only on a tick before the time-out");
        if (passed == 1) {
            // From quarter 3 the next is (3 + 1) % 4 = 0 and laps grows by one; from quarters 0 to
            // 2 laps stays.
            v.require(s.quarter == (was.quarter + 1) % 4 && s.laps == was.laps + (was.quarter == 3),
                      "a checkpoint steps quarter on, and the finish line adds a lap");
            ++coverage_.checkpoints;
            coverage_.laps += s.laps - was.laps;
        } else {
            v.require(s.quarter == was.quarter && s.laps == was.laps,
                      "quarter and laps change only at a checkpoint");
        }
        // Holds for a stop as well, so the time left at the end of a game stays until the next
        // start.
        v.require(s.timeLeft == was.timeLeft - (clock ? 1 : 0), "only the clock counts the time");
    }

    // Space counts once per quarter, in a stopped game too: with quarter 1 and lastArrQuarter 0 it
    // counts, and a second press finds 1 and 1.
    const bool counted = e.kind == PlayEvent::Kind::Key && e.key == KeyCode::Space &&
                         was.quarter != was.lastArrQuarter;
    if (counted) {
        v.require(s.arrCount == was.arrCount + 1 && s.lastArrQuarter == was.quarter &&
                      effect_.starts() == before.effectStarts + 1,
                  "a counted Space adds an Arr, cries and remembers the quarter");
        ++coverage_.arrs;
    } else {
        // A start is no exception here: it must leave lastArrQuarter as it was.
        v.require(s.lastArrQuarter == was.lastArrQuarter && effect_.starts() == before.effectStarts,
                  "only a counted Space cries or changes lastArrQuarter");
        v.require(v.started || s.arrCount == was.arrCount,
                  "only a counted Space or a start changes arrCount");
    }

    // The texts can lag behind the state: after a stop at 599 and a new start, timeLeft is 600 but
    // the window still says "Time: 599" until the next clock tick.
    if (clock)
        v.require(window_.counters.time == "Time: " + std::to_string(s.timeLeft),
                  "the clock shows the time it counted");
    else
        v.require(window_.counters == before.counters, "only the clock rewrites the counters");
}
