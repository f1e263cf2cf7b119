// SPDX-License-Identifier: MIT
#pragma once

#include "support/MonotonicClock.h"
#include "support/PeakMemory.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Clocks, spreads and the process's own accounts, shared by the game bench and its bare
// reference. Both print their figures as "@name value" lines for the bench that runs them.
namespace bench {

using ::nowNs;

inline double ms(int64_t ns) { return double(ns) / 1e6; }

struct Spread {
    double p50 = 0, p99 = 0, max = 0;
    std::size_t count = 0;
};

// Nearest-rank percentiles: p99 of 5000 intervals is the 50th largest.
inline Spread spreadOf(std::vector<double> values) {
    Spread s;
    s.count = values.size();
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double p) {
        const auto i = std::size_t(std::ceil(p * double(values.size())));
        return values[std::clamp<std::size_t>(i, 1, values.size()) - 1];
    };
    s.p50 = rank(0.50);
    s.p99 = rank(0.99);
    s.max = values.back();
    return s;
}

// User and system time of every thread of the process so far.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds of each thread by its id, with its name, from /proc (in clock ticks of 10 ms).
struct ThreadTime {
    std::string name;
    double seconds = 0;
};
inline std::map<int, ThreadTime> threadTimes() {
    std::map<int, ThreadTime> times;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return times;
    const double tick = double(sysconf(_SC_CLK_TCK));
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = text.substr(open + 1, close - open - 1);
        std::replace(name.begin(), name.end(), ' ', '_');
        // Every thread that does not name itself takes the program's name.
        if (std::atoi(entry->d_name) == getpid()) name = "main";
        // After the name: state, then fields 4 to 13, then utime and stime.
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 13; ++i) rest >> field;
        double user = 0, system = 0;
        rest >> user >> system;
        times[std::atoi(entry->d_name)] = {name, (user + system) / tick};
    }
    closedir(tasks);
    return times;
}

inline void report(const std::string& name, double value) {
    std::printf("@%s %.6g\n", name.c_str(), value);
    std::fflush(stdout);
}

inline void reportSpread(const std::string& name, const Spread& s) {
    report(name + ".p50", s.p50);
    report(name + ".p99", s.p99);
    report(name + ".max", s.max);
    report(name + ".count", double(s.count));
}

}  // namespace bench
