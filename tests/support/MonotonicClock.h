// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

// CLOCK_MONOTONIC is one clock for every process, so a parent's timestamp taken just
// before it starts a child can be compared with the child's own, and a recording's arrivals
// with the moments a bench took.
inline int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
