// SPDX-License-Identifier: MIT
#include "sound/PlayerInputs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The amplitude is 128 * 10^(volume / 2000), rounded to the nearest step: -200 gives 101.7 and so
// 102, where cutting off the fraction would give 101.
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

TEST(BareName, OnlyAPlainFileNameIsTaken) {
    for (const std::string name :
         {"sailor.mid", "Arg.wav", "pirate.mid", ".hidden", "a..b", "a b"}) {
        EXPECT_FALSE(bareNameFault(name)) << name;
    }
    // The explicit length of 11 keeps the NUL and what follows it in the string; without it the
    // name would end at "sailor".
    for (const std::string& name :
         {std::string(""), std::string("sounds/sailor.mid"), std::string("../sailor.mid"),
          std::string("/etc/passwd"), std::string("sailor.mid/"), std::string("."),
          std::string(".."), std::string("sailor\0.mid", 11)}) {
        EXPECT_TRUE(bareNameFault(name)) << quoted(name);
    }
}

TEST(Quoted, ControlCharactersAreShownEscaped) {
    EXPECT_EQ(quoted("sailor.mid"), "\"sailor.mid\"");
    // The quote and the backslash are escaped as well, so a name cannot appear to end early or
    // imitate an escape.
    EXPECT_EQ(quoted(std::string("a\0b\n\"\\", 6)), "\"a\\x00b\\x0a\\x22\\x5c\"");
}

}  // namespace
