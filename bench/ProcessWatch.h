// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Another process's accounts, read from /proc, so the game, the bare references and the
// sound server are all measured the same way from outside.
struct ProcessSample {
    int64_t atNs = 0;
    double cpuSeconds = 0;  // user and system, every thread that ever ran, in 10 ms ticks
    // Voluntary context switches by thread: each is one sleep, and so one wake-up.
    std::map<int, long> sleepsByThread;
    // Each living thread's name and CPU seconds, in the same ticks.
    std::map<int, std::pair<std::string, double>> cpuByThread;
};

ProcessSample sampleProcess(pid_t pid);

struct ProcessShare {
    double cpuPerWallSecond = 0;
    double wakeUpsPerSecond = 0;
};

// Between two samples of one process. A thread that ended between them takes its
// wake-ups with it; one that began counts all of its own.
ProcessShare shareBetween(const ProcessSample& from, const ProcessSample& to);

// CPU per wall second between two samples of one process, by thread name: a thread
// that began between them counts all of its own, and the threads that ended between
// them, short-lived ones among them, are summed as "(ended)".
std::map<std::string, double> threadSharesBetween(const ProcessSample& from,
                                                  const ProcessSample& to);

// VmHWM of the process, in KiB; 0 once it has gone.
long peakResidentKiBOf(pid_t pid);

// The PulseAudio server in PULSE_SERVER: the one whose command line holds its socket's
// path; -1 when there is none.
pid_t soundServerPid();

// The PipeWire server in PIPEWIRE_REMOTE: its daemon, session manager and pulse server, found
// by the runtime folder that holds its socket; none when there is no such server.
std::vector<pid_t> pipeWireServerPids();

// How the kernel schedules the threads of a process, as "FIFO 88 x1, nice -11 x2": real-time
// threads by policy and priority, the others by their nice value.
std::string schedulingOf(pid_t pid);
