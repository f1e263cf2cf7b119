// SPDX-License-Identifier: MIT
#pragma once

#include <fstream>
#include <string>

// The peak resident set of the process so far (VmHWM), in KiB. Unlike getrusage's
// ru_maxrss it belongs to this program alone: ru_maxrss also keeps the peak of the
// forked parent it was started from.
inline long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}
