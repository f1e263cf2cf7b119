// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <set>
#include <string>

// The sound's warnings on stderr, each given once: the game sets the same missing file
// again at every start, and one line tells it all. Used on the worker thread only.
class Warnings {
public:
    void warn(const std::string& message) {
        if (!given_.insert(message).second) return;
        std::fprintf(stderr, "brelmoor: sound: %s\n", message.c_str());
    }

private:
    std::set<std::string> given_;
};
