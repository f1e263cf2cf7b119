// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The two ways game_bench runs the real game in a process of its own.

// Builds what the game's main builds and reports when the first frame of Form1 was
// painted, counted from `since` (the bench's clock just before it started this process).
int firstFrameProbe(int argc, char* argv[], int64_t since);

// Plays the scripted session in the real Form1 with the real players and prints its figures.
int playSession(int argc, char* argv[]);
