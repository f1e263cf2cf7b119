// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <set>
#include <string>

// One line on stderr for a fault of the sound.
inline void printSoundWarning(const std::string& message) {
    std::fprintf(stderr, "brelmoor: sound: %s\n", message.c_str());
}

// Each warning is given once, as the game sets the same missing file at every start; of one
// subject only the first, which says what follows. Sound thread only.
class Warnings {
public:
    void warn(const std::string& message) { warn(message, message); }
    void warn(const std::string& subject, const std::string& message) {
        if (given_.insert(subject).second) printSoundWarning(message);
    }

private:
    std::set<std::string> given_;
};
