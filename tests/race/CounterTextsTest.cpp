// SPDX-License-Identifier: MIT
#include "FakeWindow.h"
#include "race/CounterTexts.h"
#include "race/Race.h"
#include "race/RaceState.h"
#include "support/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

namespace {

struct ClockCase {
    // In the cases below checksPassed equals 4 * laps + quarter, as in 4 * 3 + 1 = 13; keep to
    // that when adding one.
    int16_t timeLeft, laps, quarter, arrCount, checksPassed;
    CounterTexts shown;
    // GoogleTest finds this through the argument's type and prints the expected time in place of
    // the raw bytes of the struct.
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.shown.time; }
};

class ClockTickCases : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTickCases, CountsDownThenWritesTheThreeLabels) {
    const ClockCase& c = GetParam();
    std::vector<std::string> log;
    // The log is declared before the window, which keeps a reference to it and so must be
    // destroyed first.
    FakeWindow window(log);
    RecordingPlayer music("music", log), effect("effect", log);
    RaceState start;
    start.timeLeft = c.timeLeft;
    start.laps = c.laps;
    start.quarter = c.quarter;
    start.arrCount = c.arrCount;
    start.checksPassed = c.checksPassed;
    Race race(window, music, effect, start);

    race.ClockTick();

    // The labels must be written after the countdown: a start at 600 has to show 599, and writing
    // them first would show 600.
    EXPECT_EQ(window.counters, c.shown);
    EXPECT_EQ(race.state().timeLeft, c.timeLeft - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClockTickCases,
    testing::Values(ClockCase{600, 0, 0, 0, 0, {"Time: 599", "Laps: 0 0/4", "Ars: 0 (0)"}},
                    ClockCase{1, 3, 1, 2, 13, {"Time: 0", "Laps: 3 1/4", "Ars: 2 (13)"}},
                    ClockCase{0, 12, 3, 40, 51, {"Time: -1", "Laps: 12 3/4", "Ars: 40 (51)"}},
                    // The clock itself never refuses to count below zero.
                    ClockCase{-1, 0, 2, 1, 2, {"Time: -2", "Laps: 0 2/4", "Ars: 1 (2)"}}));

// A default RaceState must already hold a full clock of 600, since nothing is set here.
TEST(CounterTexts, StartValuesGiveTheInitialLabels) {
    RaceState s;
    EXPECT_EQ(TimeText(s), "Time: 600");
    EXPECT_EQ(LapsText(s), "Laps: 0 0/4");
    EXPECT_EQ(ArsText(s), "Ars: 0 (0)");
}

struct ResultCase {
    int16_t laps, quarter, arrCount, checksPassed;
    std::string name, line;
};

// The name follows the separator untrimmed and unescaped. "  Bo b " therefore gives three blanks
// after the dashes, one from the separator and two of its own, and markup stays plain text.
TEST(FormatResultLine, BuildsTheLineAndKeepsTheNameAsTyped) {
    const ResultCase cases[] = {
        {3, 2, 11, 14, "Anne", "3 2/4 and 11 out of 14 -- Anne"},
        {0, 0, 0, 0, "", "0 0/4 and 0 out of 0 -- "},  // Cancel: ends in one blank
        {10, 1, 9, 41, "  Bo b ", "10 1/4 and 9 out of 41 --   Bo b "},
        {1, 3, 2, 7, "<b>x</b>", "1 3/4 and 2 out of 7 -- <b>x</b>"},
    };
    for (const ResultCase& c : cases) {
        RaceState s;
        s.laps = c.laps;
        s.quarter = c.quarter;
        s.arrCount = c.arrCount;
        s.checksPassed = c.checksPassed;
        EXPECT_EQ(FormatResultLine(s, c.name), c.line);
    }
}

}  // namespace
