// SPDX-License-Identifier: MIT
#include "ProcessWatch.h"

#include "Measures.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

long fieldOf(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    return at == std::string::npos ? 0 : std::stol(status.substr(at + name.size() + 1));
}

// The name and the user and system seconds of a process's or a thread's stat file.
std::pair<std::string, double> cpuOf(const std::string& stat) {
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return {};
    // After the name: state, then fields 4 to 13, then utime and stime.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 13; ++i) rest >> field;
    double user = 0, system = 0;
    rest >> user >> system;
    return {stat.substr(open + 1, close - open - 1),
            (user + system) / double(sysconf(_SC_CLK_TCK))};
}

}  // namespace

ProcessSample sampleProcess(pid_t pid) {
    ProcessSample sample;
    sample.atNs = bench::nowNs();
    const std::string dir = "/proc/" + std::to_string(pid);
    sample.cpuSeconds = cpuOf(textOf(dir + "/stat")).second;
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            const std::string task = dir + "/task/" + entry->d_name;
            const int thread = std::atoi(entry->d_name);
            sample.sleepsByThread[thread] =
                fieldOf(textOf(task + "/status"), "voluntary_ctxt_switches");
            sample.cpuByThread[thread] = cpuOf(textOf(task + "/stat"));
        }
        closedir(tasks);
    }
    return sample;
}

ProcessShare shareBetween(const ProcessSample& from, const ProcessSample& to) {
    const double wall = double(to.atNs - from.atNs) / 1e9;
    long sleeps = 0;
    for (const auto& [thread, count] : to.sleepsByThread) {
        const auto before = from.sleepsByThread.find(thread);
        sleeps += count - (before == from.sleepsByThread.end() ? 0 : before->second);
    }
    return {(to.cpuSeconds - from.cpuSeconds) / wall, double(sleeps) / wall};
}

std::map<std::string, double> threadSharesBetween(const ProcessSample& from,
                                                  const ProcessSample& to) {
    const double wall = double(to.atNs - from.atNs) / 1e9;
    std::map<std::string, double> shares;
    double living = 0;
    for (const auto& [thread, now] : to.cpuByThread) {
        const auto before = from.cpuByThread.find(thread);
        const double spent =
            now.second - (before == from.cpuByThread.end() ? 0 : before->second.second);
        shares[now.first] += spent / wall;
        living += spent;
    }
    shares["(ended)"] = (to.cpuSeconds - from.cpuSeconds - living) / wall;
    return shares;
}

long peakResidentKiBOf(pid_t pid) {
    return fieldOf(textOf("/proc/" + std::to_string(pid) + "/status"), "VmHWM");
}

pid_t soundServerPid() {
    const char* server = std::getenv("PULSE_SERVER");
    std::string socket = server ? server : "";
    if (socket.rfind("unix:", 0) == 0) socket = socket.substr(5);
    if (socket.empty()) return -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string line = textOf(entry.path() / "cmdline");
        if (line.find("pulseaudio") != std::string::npos && line.find(socket) != std::string::npos)
            return pid_t(std::stoi(name));
    }
    return -1;
}
