// SPDX-License-Identifier: MIT
#include "race/CounterTexts.h"

#include "race/RaceState.h"

using std::to_string;

// Builds the panel and high-score texts from the race record, which stays unchanged. ClockTick
// counts down before asking for them, so "Time: -1" can show.
std::string TimeText(const RaceState& s) { return "Time: " + to_string(s.timeLeft); }

// Passing the finish line resets quarter to 0 and adds a lap, so "2 3/4" is followed by "3 0/4".
std::string LapsText(const RaceState& s) {
    return "Laps: " + to_string(s.laps) + " " + to_string(s.quarter) + "/4";
}

std::string ArsText(const RaceState& s) {
    return "Ars: " + to_string(s.arrCount) + " (" + to_string(s.checksPassed) + ")";
}

CounterTexts countersOf(const RaceState& s) { return {TimeText(s), LapsText(s), ArsText(s)}; }

// The name comes last, so blanks or digits in it leave the figures before it in place.
std::string FormatResultLine(const RaceState& s, const std::string& name) {
    return to_string(s.laps) + " " + to_string(s.quarter) + "/4 and " + to_string(s.arrCount) +
           " out of " + to_string(s.checksPassed) + " -- " + name;
}
