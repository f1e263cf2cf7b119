// SPDX-License-Identifier: MIT
#pragma once

#include "ProcessWatch.h"
#include "XKeys.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// How player_bench plays the real game: with keys through the X server, and the
// windows found and activated with xdotool.

// A game lasts 601 clock ticks of 100 ms.
inline constexpr int64_t gameNs = 60'100'000'000;
// The stretch of each game measured as racing: the music has started, and the time-out
// has not come.
inline constexpr int64_t racingFromNs = 1'500'000'000, racingToNs = 59'000'000'000;

void sleepFor(std::chrono::milliseconds d);
void sleepUntil(int64_t ns);

// xdotool's answer, or an empty string after the timeout.
QString xdotool(const QStringList& arguments, int timeoutMs);
// The first visible window whose title matches, activated, or false.
bool activate(const QString& titlePattern, int timeoutMs);

struct Game {
    std::optional<XKeys::Press> start;
    std::vector<XKeys::Press> spaces;
    ProcessSample gameFrom, gameTo, circleFrom, circleTo, serverFrom, serverTo;
};

// Races one game along the walls at a speed of 40 from its F2 to its time-out, and
// samples the game, the bare circle and the sound server while it races.
Game playGame(XKeys& keys, pid_t game, pid_t circle, pid_t server);

// Answers the name prompt at the time-out and the high-score window's OK after it;
// false, with the windows on the screen told on stderr, when they do not come and go.
bool answerPrompt(XKeys& keys, int game);
