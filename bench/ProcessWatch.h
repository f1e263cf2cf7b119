// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>

// Another process's accounts, read from /proc, so the game, the bare references and the
// sound server are all measured the same way from outside.
struct ProcessSample {
    int64_t atNs = 0;
    double cpuSeconds = 0;  // user and system, every thread that ever ran, in 10 ms ticks
    // Voluntary context switches by thread: each is one sleep, and so one wake-up.
    std::map<int, long> sleepsByThread;
};

ProcessSample sampleProcess(pid_t pid);

struct ProcessShare {
    double cpuPerWallSecond = 0;
    double wakeUpsPerSecond = 0;
};

// Between two samples of one process. A thread that ended between them takes its
// wake-ups with it; one that began counts all of its own.
ProcessShare shareBetween(const ProcessSample& from, const ProcessSample& to);

// VmHWM of the process, in KiB; 0 once it has gone.
long peakResidentKiBOf(pid_t pid);

// The PulseAudio server in PULSE_SERVER: the one whose command line holds its socket's
// path; -1 when there is none.
pid_t soundServerPid();
