// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <set>
#include <string>

// One line on stderr for a fault of the sound.
inline void printSoundWarning(const std::string& message) {
    std::fprintf(stderr, "brelmoor: sound: %s\n", message.c_str());
}

// The sound's warnings, each given once: the game sets the same missing file again at
// every start. Warnings of one subject are given once in all, as the first line of a
// fault says what follows. Worker thread only.
class Warnings {
public:
    void warn(const std::string& message) { warn(message, message); }
    void warn(const std::string& subject, const std::string& message) {
        if (!given_.insert(subject).second) return;
        printSoundWarning(message);
    }

private:
    std::set<std::string> given_;
};
