// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Turns a Qt key into the virtual-key code the steering reads: arrows 37 to 40,
// Space 32, F1 to F24 from 112, letters and digits their character codes, a few
// editing keys their usual codes, and 0 for every other key, which only brakes.
int16_t virtualKeyCode(int qtKey);
