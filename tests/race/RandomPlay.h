// SPDX-License-Identifier: MIT
#pragma once

#include "FakeWindow.h"
#include "race/Race.h"
#include "support/RecordingPlayer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One thing that can happen to a race: a key-down on the side panel, a
// movement tick (Timer2), a clock tick (Timer1), or a click on New (F2), which
// runs ToggleGame without the key's braking.
struct PlayEvent {
    enum class Kind : uint8_t { Key, Tick, Clock, Toggle };

    Kind kind = Kind::Tick;
    int16_t key = 0;  // the virtual-key code of a Key event

    static PlayEvent keyDown(int16_t code) { return {Kind::Key, code}; }
    static PlayEvent tick() { return {Kind::Tick}; }
    static PlayEvent clock() { return {Kind::Clock}; }
    static PlayEvent toggle() { return {Kind::Toggle}; }

    bool operator==(const PlayEvent&) const = default;
};

using PlayEvents = std::vector<PlayEvent>;

// "toggle, key 39 x3, tick x8, clock": a run of equal events is written once
// with its length.
std::string describe(const PlayEvents& events);

// The first rule an event broke: a short fixed name, so that a shrunk sequence
// can be held to the same fault, and the details that explain it.
struct BrokenRule {
    std::string rule;
    std::string details;
    size_t at = 0;  // the index of the event that broke it
};

// How far random play got, so a test can tell it reached the interesting parts.
struct PlayCoverage {
    long games = 0;
    long timeOuts = 0;
    long checkpoints = 0;
    long laps = 0;
    long arrs = 0;
    long tableStops = 0;

    PlayCoverage& operator+=(const PlayCoverage& other);
};

// A fresh race after Load, with a fake window and two recording players, that
// runs events and checks after each one every rule the race promises about it.
// Ticks arrive only while the window has their timer enabled, as a real
// timer's would, so a tick or clock event in a stopped game changes nothing.
class RulesChecker {
public:
    RulesChecker();
    RulesChecker(const RulesChecker&) = delete;
    RulesChecker& operator=(const RulesChecker&) = delete;

    std::optional<BrokenRule> run(const PlayEvent& event);

    const RaceState& state() const { return race_.state(); }
    const PlayCoverage& coverage() const { return coverage_; }

private:
    struct Verdict;
    struct Before {
        RaceState state;
        CounterTexts counters;
        int effectStarts = 0;
    };

    bool reachesRace(const PlayEvent& event) const;
    void deliver(const PlayEvent& event);
    void checkAlways(Verdict& v) const;
    void checkGameControl(Verdict& v, const PlayEvent& e, const Before& before);
    void checkSpeeds(Verdict& v, const PlayEvent& e, const RaceState& before) const;
    void checkShip(Verdict& v, const PlayEvent& e, const RaceState& before);
    void checkCounters(Verdict& v, const PlayEvent& e, const Before& before);

    std::vector<std::string> log_;
    FakeWindow window_{log_};
    RecordingPlayer music_{"music", log_};
    RecordingPlayer effect_{"effect", log_};
    Race race_{window_, music_, effect_};

    int highScoresShown_ = 0;
    bool stoppedBeforeHighScores_ = false;
    RaceState atHighScores_;
    size_t eventsRun_ = 0;
    PlayCoverage coverage_;
};

// Runs the events on a fresh race and returns the first broken rule.
std::optional<BrokenRule> findBrokenRule(const PlayEvents& events);

// The shortest sequence found that still breaks `rule`: it drops the events
// after the failure, then ever smaller chunks, then single events, then pairs,
// and puts the letter A for keys that only brake. Each try replays from a
// fresh race.
PlayEvents shrink(PlayEvents events, const std::string& rule);

// What a failing run prints: the broken rule, the shrunk sequence that still
// breaks it, and the state around the event where it does.
std::string reportShrunk(const PlayEvents& played, const BrokenRule& broken);
