// SPDX-License-Identifier: MIT
#include "sound/SoundFileChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins down which file names bareNameFault lets through and how quoted writes a name for display.
TEST(BareName, OnlyAPlainFileNameIsTaken) {
    for (const std::string name :
         {"sailor.mid", "Arg.wav", "pirate.mid", ".hidden", "a..b", "a b"}) {
        EXPECT_FALSE(bareNameFault(name)) << name;
    }
    // The length 11 is given because the plain literal would end at its zero byte and be tested as
    // "sailor", a name without fault.
    for (const std::string& name :
         {std::string(""), std::string("sounds/sailor.mid"), std::string("../sailor.mid"),
          std::string("/etc/passwd"), std::string("sailor.mid/"), std::string("."),
          std::string(".."), std::string("sailor\0.mid", 11)}) {
        EXPECT_TRUE(bareNameFault(name)) << quoted(name);
    }
}

TEST(Quoted, ControlCharactersAreShownEscaped) {
    EXPECT_EQ(quoted("sailor.mid"), "\"sailor.mid\"");
    EXPECT_EQ(quoted(std::string("a\0b\n\"\\", 6)), "\"a\\x00b\\x0a\\x22\\x5c\"");
}

}  // namespace
