// SPDX-License-Identifier: MIT
#include "EventSource.h"
#include "RandomPlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

constexpr int racesPerTest = 40;
constexpr size_t eventsPerRace = 50'000;

// Plays races of random events from consecutive seeds, each on a fresh race,
// and fails with the shortest sequence that still breaks the rule. On success
// it prints how far the play got.
void playRaces(uint64_t firstSeed, const std::string& replayHint, PlayCoverage& coverage) {
    for (int race = 0; race < racesPerTest; ++race) {
        const uint64_t seed = firstSeed + race;
        RulesChecker checker;
        EventSource source(seed);
        PlayEvents played;
        played.reserve(eventsPerRace);
        for (size_t i = 0; i < eventsPerRace; ++i) {
            played.push_back(source.next(checker.state()));
            if (const auto broken = checker.run(played.back()))
                FAIL() << "Race seed " << seed << ", event " << i << ". " << replayHint << "\n"
                       << reportShrunk(played, *broken);
        }
        coverage += checker.coverage();
    }
    const PlayCoverage& c = coverage;
    std::cout << "Random play, " << racesPerTest * eventsPerRace << " events: " << c.games
              << " games, " << c.timeOuts << " time-outs, " << c.checkpoints << " checkpoints, "
              << c.laps << " laps, " << c.arrs << " Arrs, " << c.tableStops << " table stops\n";
}

TEST(RandomPlay, KeepsEveryRuleOnFixedSeeds) {
    PlayCoverage coverage;
    playRaces(1, "The seeds are fixed, so a rerun replays it.", coverage);
    if (HasFatalFailure()) return;
    // The play must reach what the rules are about, or the checks prove little.
    EXPECT_GT(coverage.timeOuts, 0);
    EXPECT_GT(coverage.laps, 0);
    EXPECT_GT(coverage.arrs, 0);
    EXPECT_GT(coverage.tableStops, 0);
}

// A fresh seed on every run finds what the fixed seeds miss. To replay a
// failure, set the seed it printed:
//   BRELMOOR_PLAY_SEED=123456789 build/bin/race_tests --gtest_filter='RandomPlay.*Clock'
TEST(RandomPlay, KeepsEveryRuleOnASeedFromTheClock) {
    uint64_t seed = std::chrono::steady_clock::now().time_since_epoch().count();
    if (const char* given = std::getenv("BRELMOOR_PLAY_SEED")) {
        char* end = nullptr;
        seed = std::strtoull(given, &end, 10);
        ASSERT_TRUE(*given != '\0' && *end == '\0')
            << "BRELMOOR_PLAY_SEED must be a decimal number, not \"" << given << "\"";
    }
    PlayCoverage coverage;
    playRaces(seed, "Replay with BRELMOOR_PLAY_SEED=" + std::to_string(seed) + ".", coverage);
}

}  // namespace
