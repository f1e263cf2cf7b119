// SPDX-License-Identifier: MIT
#pragma once

#include "text/Quoted.h"

#include <cstdint>
#include <optional>
#include <string>

// What the players make of their callers' values, apart from any sound device.

// SDL_mixer's volume, 0 to 128, for hundredths of a decibel (0 full, -10000 silent), on
// a scale of amplitude: -400 is a gain of 10^(-400/2000).
int mixerVolume(int32_t hundredthsOfDecibel);

// Why a file name is not a bare name of a file in the sounds directory, or nothing when
// it is one: only such a name is looked up, so no caller can reach another file.
std::optional<std::string> bareNameFault(const std::string& fileName);
