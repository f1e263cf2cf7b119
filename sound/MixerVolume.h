// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// SDL's mixing volume, 0 to 128, for hundredths of a decibel (0 full, -10000 silent), on
// a scale of amplitude: -400 is a gain of 10^(-400/2000).
inline int mixerVolume(int32_t hundredthsOfDecibel) {
    const int32_t volume = std::clamp<int32_t>(hundredthsOfDecibel, -10000, 0);
    return int(std::lround(128 * std::pow(10.0, volume / 2000.0)));
}
