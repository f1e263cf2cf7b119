// SPDX-License-Identifier: MIT
#include "sound/Sound.h"

#include <gtest/gtest.h>

namespace {

TEST(MixerVolume, HundredthsOfDecibelBecomeAmplitudeOnTheMixersScale) {
    struct Case {
        int32_t volume;
        int mixer;
    };
    for (const Case c : {
             Case{0, 128},
             {-200, 102},  // the music: 10^-0.1 of full
             {-400, 81},   // the cry: 10^-0.2 of full
             {-600, 64},
             {-2000, 13},
             {-10000, 0},
             {1, 128},  // above full is full
             {500, 128},
             {-10001, 0},  // below silent is silent
             {INT32_MIN, 0},
             {INT32_MAX, 128},
         }) {
        EXPECT_EQ(mixerVolume(c.volume), c.mixer) << c.volume;
    }
}

}  // namespace
