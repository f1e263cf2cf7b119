// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <set>
#include <string>

// The sound's warnings, one line on stderr each. The game sets the same missing file at every
// start, so each is given once; of one subject only the first, which says what follows.
class Warnings {
public:
    static void print(const std::string& message) {
        std::fprintf(stderr, "brelmoor: sound: %s\n", message.c_str());
    }
    void warn(const std::string& message) { warn(message, message); }
    void warn(const std::string& subject, const std::string& message) {
        if (given_.insert(subject).second) print(message);
    }

private:
    std::set<std::string> given_;  // on the sound's thread only
};
