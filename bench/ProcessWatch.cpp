// SPDX-License-Identifier: MIT
#include "ProcessWatch.h"

#include "Measures.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An unreadable or vanished file gives an empty string, which the parsers below turn into zeros or
// empty results, so a process that ends during a measurement does not stop it.
std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The first match counts: "voluntary_ctxt_switches:" is also the tail of
// "nonvoluntary_ctxt_switches:", and the kernel writes the voluntary line first. stol skips the
// padding and stops at the unit, so "VmHWM:   2048 kB" gives 2048.
long fieldOf(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    return at == std::string::npos ? 0 : std::stol(status.substr(at + name.size() + 1));
}

// The name and the user and system seconds of a process's or a thread's stat file.
std::pair<std::string, double> cpuOf(const std::string& stat) {
    // A thread's name may itself hold spaces and parentheses, so it runs from the first "(" to the
    // last ")": "7 (a) b) S 1" names "a) b".
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return {};
    // After the name: state, then fields 4 to 13, then utime and stime.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    // Eleven reads take fields 3 to 13 and leave the stream at utime, field 14.
    for (int i = 3; i <= 13; ++i) rest >> field;
    double user = 0, system = 0;
    rest >> user >> system;
    return {stat.substr(open + 1, close - open - 1),
            (user + system) / double(sysconf(_SC_CLK_TCK))};
}

// The fields of a stat file after the name, from the state on, so field N of proc(5) is
// element N - 3.
std::vector<std::string> statFields(const std::string& stat) {
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(stat.substr(close + 2));
    return {std::istream_iterator<std::string>(rest), {}};
}

// With the error_code overload a process that has gone gives an empty list instead of an
// exception.
std::vector<std::string> threadsOf(pid_t pid) {
    std::vector<std::string> threads;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        threads.push_back(entry.path());
    return threads;
}

}  // namespace

ProcessSample sampleProcess(pid_t pid) {
    ProcessSample sample;
    // The time is taken before the reads, in the same order in each sample, so the cost of reading
    // largely cancels out between two of them.
    sample.atNs = bench::nowNs();
    const std::string dir = "/proc/" + std::to_string(pid);
    sample.cpuSeconds = cpuOf(textOf(dir + "/stat")).second;
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (const dirent* entry = readdir(tasks)) {
            // Skips "." and ".."; the other entries are thread ids.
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
    // Goes by the later sample's threads: one with 50 sleeps before and 80 now adds 30, a new one
    // with 12 adds 12.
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
        // Threads that share a name are added up under it.
        shares[now.first] += spent / wall;
        living += spent;
    }
    // What the process spent beyond its living threads: 1.5 s in all less 1.2 s by the living,
    // over 10 s of wall time, is 0.03. Being a remainder, it also takes up tick rounding.
    shares["(ended)"] = (to.cpuSeconds - from.cpuSeconds - living) / wall;
    return shares;
}

long peakResidentKiBOf(pid_t pid) {
    return fieldOf(textOf("/proc/" + std::to_string(pid) + "/status"), "VmHWM");
}

pid_t soundServerPid() {
    const char* server = std::getenv("PULSE_SERVER");
    std::string socket = server ? server : "";
    // "unix:/tmp/p/native" becomes "/tmp/p/native", the form looked for in the command line.
    if (socket.rfind("unix:", 0) == 0) socket = socket.substr(5);
    if (socket.empty()) return -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string line = textOf(entry.path() / "cmdline");
        // Both are needed: the socket's path alone could also stand in the command line of a
        // client or a script.
        if (line.find("pulseaudio") != std::string::npos && line.find(socket) != std::string::npos)
            return pid_t(std::stoi(name));
    }
    return -1;
}

std::vector<pid_t> pipeWireServerPids() {
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    if (!remote || !*remote) return {};
    // The folder of the socket: a remote of "/tmp/r/pipewire-0" looks for
    // "XDG_RUNTIME_DIR=/tmp/r".
    const std::string runtimeDir =
        "XDG_RUNTIME_DIR=" + std::filesystem::path(remote).parent_path().string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string command = textOf(entry.path() / "comm");
        // The kernel ends comm with a newline, so these compare whole names.
        if (command != "pipewire\n" && command != "pipewire-pulse\n" && command != "wireplumber\n")
            continue;
        std::string variables = textOf(entry.path() / "environ");
        // The entries of environ end in NUL. With newlines in their place and one put in front, a
        // match has to be a whole entry, so "/tmp/r" does not match "/tmp/r2".
        std::replace(variables.begin(), variables.end(), '\0', '\n');
        if (("\n" + variables).find("\n" + runtimeDir + "\n") != std::string::npos)
            found.push_back(pid_t(std::stoi(name)));
    }
    // Makes the order independent of how /proc lists its entries.
    std::sort(found.begin(), found.end());
    return found;
}

std::string schedulingOf(pid_t pid) {
    static const std::map<int, std::string> realTime{{1, "FIFO"}, {2, "RR"}, {6, "DEADLINE"}};
    std::map<std::string, int> counts;
    for (const std::string& thread : threadsOf(pid)) {
        const std::vector<std::string> fields = statFields(textOf(thread + "/stat"));
        // nice is field 19, rt_priority 40 and policy 41.
        if (fields.size() < 39) continue;
        // Field 41 is element 38. A policy outside the map, such as the ordinary 0, is told by its
        // nice value, element 16.
        const auto policy = realTime.find(std::stoi(fields[38]));
        ++counts[policy != realTime.end() ? policy->second + " " + fields[37]
                                          : "nice " + fields[16]];
    }
    std::string text;
    // The map sorts capitals before small letters, so real-time threads come ahead of the "nice"
    // ones.
    for (const auto& [scheduling, count] : counts)
        text += (text.empty() ? "" : ", ") + scheduling + " x" + std::to_string(count);
    return text.empty() ? "(gone)" : text;
}
