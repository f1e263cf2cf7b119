// SPDX-License-Identifier: MIT
#include "sound/PlayerInputs.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a player's volume into the mixer's scale and judges file names, with no state kept between
// calls.
constexpr int32_t silent = -10000;
constexpr int fullMixerVolume = 128;

}  // namespace

int mixerVolume(int32_t hundredthsOfDecibel) {
    const int32_t volume = std::clamp<int32_t>(hundredthsOfDecibel, silent, 0);
    // For -400 this is 128 * 10^-0.2, about 80.8, so 81; -10000 gives 0.00128, so 0.
    return int(std::lround(fullMixerVolume * std::pow(10.0, volume / 2000.0)));
}

std::optional<std::string> bareNameFault(const std::string& fileName) {
    if (fileName.empty()) return "the name is empty";
    // A path passed on as a C string would end at the NUL and name another file.
    if (fileName.find('\0') != std::string::npos) return "the name holds a NUL character";
    if (fileName.find('/') != std::string::npos) return "the name has a directory part";
    if (fileName == "." || fileName == "..") return "the name is a directory";
    return std::nullopt;
}
