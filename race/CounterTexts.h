// SPDX-License-Identifier: MIT
#pragma once

#include <string>

struct RaceState;

// The counter labels of the side panel, as the clock writes them.
struct CounterTexts {
    std::string time;  // Label1
    std::string laps;  // Label2
    std::string ars;   // Label4

    bool operator==(const CounterTexts&) const = default;
};

// The texts of the side panel's counters, in plain decimal.
std::string TimeText(const RaceState& state);  // "Time: 599"
std::string LapsText(const RaceState& state);  // "Laps: 2 3/4"
std::string ArsText(const RaceState& state);   // "Ars: 5 (11)"
CounterTexts countersOf(const RaceState& state);

// One line of the high-score list: "3 2/4 and 11 out of 14 -- Anne". The name
// is kept exactly as given, blanks and all.
std::string FormatResultLine(const RaceState& state, const std::string& name);
