// SPDX-License-Identifier: MIT
#include "RandomPlay.h"

#include "race/KeyCodes.h"

#include <algorithm>

namespace {

// About two seconds of replaying on this machine.
constexpr long pairBudget = 10'000'000;

std::string describeOne(const PlayEvent& e) {
    switch (e.kind) {
        case PlayEvent::Kind::Key:
            return "key " + std::to_string(e.key);
        case PlayEvent::Kind::Tick:
            return "tick";
        case PlayEvent::Kind::Clock:
            return "clock";
        case PlayEvent::Kind::Toggle:
            return "toggle";
    }
    return "?";
}

bool breaks(const PlayEvents& events, const std::string& rule) {
    const auto broken = findBrokenRule(events);
    return broken && broken->rule == rule;
}

// Drops the events after the one that breaks the rule.
void cutAfterFailure(PlayEvents& events) {
    if (const auto broken = findBrokenRule(events)) events.resize(broken->at + 1);
}

PlayEvents without(const PlayEvents& events, size_t from, size_t count) {
    PlayEvents rest(events.begin(), events.begin() + from);
    rest.insert(rest.end(), events.begin() + std::min(from + count, events.size()), events.end());
    return rest;
}

// One pass that drops each chunk of `size` events that the fault does not
// need; returns whether anything went.
bool dropChunks(PlayEvents& events, size_t size, const std::string& rule) {
    bool dropped = false;
    for (size_t from = 0; from < events.size();) {
        PlayEvents candidate = without(events, from, size);
        if (breaks(candidate, rule)) {
            events = std::move(candidate);
            cutAfterFailure(events);
            dropped = true;
        } else {
            from += size;
        }
    }
    return dropped;
}

// Dropping two events at once frees those that only matter together, such as
// an Up and a Down press. That costs a replay for every pair, so the search
// gives up once it has replayed `budget` events. Returns whether a pair went.
bool dropPair(PlayEvents& events, const std::string& rule, long& budget) {
    for (size_t i = 0; i < events.size(); ++i)
        for (size_t j = i + 1; j < events.size(); ++j) {
            if (budget <= 0) return false;
            budget -= long(events.size());
            PlayEvents candidate = without(without(events, j, 1), i, 1);
            if (breaks(candidate, rule)) {
                events = std::move(candidate);
                cutAfterFailure(events);
                return true;
            }
        }
    return false;
}

// A key without a rule of its own only brakes, and so does Space where it
// counts no Arr: the letter A stands in for them where the fault allows.
void plainKeys(PlayEvents& events, const std::string& rule) {
    static constexpr int16_t letterA = 65;
    for (PlayEvent& e : events) {
        if (e.kind != PlayEvent::Kind::Key || e.key == letterA) continue;
        const int16_t code = e.key;
        e.key = letterA;
        if (!breaks(events, rule)) e.key = code;
    }
}

}  // namespace

std::string describe(const PlayEvents& events) {
    std::string text;
    for (size_t i = 0; i < events.size();) {
        size_t run = 1;
        while (i + run < events.size() && events[i + run] == events[i]) ++run;
        if (!text.empty()) text += ", ";
        text += describeOne(events[i]);
        if (run > 1) text += " x" + std::to_string(run);
        i += run;
    }
    return text;
}

PlayCoverage& PlayCoverage::operator+=(const PlayCoverage& other) {
    games += other.games;
    timeOuts += other.timeOuts;
    checkpoints += other.checkpoints;
    laps += other.laps;
    arrs += other.arrs;
    tableStops += other.tableStops;
    return *this;
}

std::optional<BrokenRule> findBrokenRule(const PlayEvents& events) {
    RulesChecker checker;
    for (const PlayEvent& e : events)
        if (auto broken = checker.run(e)) return broken;
    return std::nullopt;
}

PlayEvents shrink(PlayEvents events, const std::string& rule) {
    cutAfterFailure(events);
    for (size_t size = events.size() / 2; size > 1; size = std::min(size / 2, events.size() / 2))
        dropChunks(events, size, rule);
    // Dropping one event can free another before it, so single events are
    // tried until none can go.
    while (dropChunks(events, 1, rule)) {
    }
    // Once a pair has gone, single events may go again.
    plainKeys(events, rule);
    long budget = pairBudget;
    while (dropPair(events, rule, budget))
        while (dropChunks(events, 1, rule)) {
        }
    return events;
}

std::string reportShrunk(const PlayEvents& played, const BrokenRule& broken) {
    const PlayEvents shortest = shrink(played, broken.rule);
    const auto there = findBrokenRule(shortest);
    return "Broken rule: " + broken.rule + "\nShortest sequence (" +
           std::to_string(shortest.size()) + " events): " + describe(shortest) +
           "\nWhere it breaks: " + (there ? there->details : broken.details);
}
