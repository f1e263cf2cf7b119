// SPDX-License-Identifier: MIT
#pragma once

#include <string>

struct RaceState;

// The texts of the side panel's counters, in plain decimal.
std::string TimeText(const RaceState& state);  // "Time: 599"
std::string LapsText(const RaceState& state);  // "Laps: 2 3/4"
std::string ArsText(const RaceState& state);   // "Ars: 5 (11)"

// One line of the high-score list: "3 2/4 and 11 out of 14 -- Anne". The name
// is kept exactly as given, blanks and all.
std::string FormatResultLine(const RaceState& state, const std::string& name);
