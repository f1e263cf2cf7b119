// SPDX-License-Identifier: MIT
#include "support/MonitorRecording.h"

#include "support/MonotonicClock.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

extern char** environ;

bool MonitorRecording::start() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string rateArgument = "--rate=" + std::to_string(rate);
    const std::string channelsArgument = "--channels=" + std::to_string(channels);
    // The shortest fragments the server sends. The monitor's latency is also the null
    // sink's, which renders up to that far ahead of playing: at 10 ms the cry showed 6 ms
    // sooner than at 1 ms, so only a short one tells when a frame plays. It costs the
    // server CPU of its own, which the benches measure before their programs start.
    const char* arguments[] = {"parec",
                               "--device=out.monitor",
                               "--raw",
                               "--format=s16le",
                               rateArgument.c_str(),
                               channelsArgument.c_str(),
                               "--latency-msec=1",
                               nullptr};
    const int failed = posix_spawnp(&parec_, "parec", &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        parec_ = -1;
        return false;
    }
    reader_ = std::thread([this, fd = pipeEnds[0]] { read(fd); });
    return true;
}

void MonitorRecording::stop() {
    if (parec_ < 0) return;
    kill(parec_, SIGTERM);
    waitpid(parec_, nullptr, 0);
    parec_ = -1;
    reader_.join();
}

void MonitorRecording::read(int fd) {
    constexpr std::size_t frameBytes = 2 * channels;
    std::vector<char> pending;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        const int64_t arrived = nowNs();
        if (got <= 0) break;
        pending.insert(pending.end(), buffer, buffer + got);
        const std::size_t whole = pending.size() / frameBytes;
        std::lock_guard lock(mutex_);
        const std::size_t first = samples_.size();
        samples_.resize(first + whole * channels);
        std::memcpy(samples_.data() + first, pending.data(), whole * frameBytes);
        pending.erase(pending.begin(), pending.begin() + long(whole * frameBytes));
        const std::size_t frames = samples_.size() / channels;
        arrivals_.push_back({frames, arrived});
        for (std::size_t i = samples_.size(); i-- > first;) {
            if (samples_[i] != 0) {
                lastSoundArrived_ = arrived;
                break;
            }
        }
    }
    close(fd);
}

std::vector<int16_t> MonitorRecording::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<BlockArrival> MonitorRecording::arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
}

std::optional<int64_t> MonitorRecording::lastSoundNs() const {
    std::lock_guard lock(mutex_);
    return lastSoundArrived_;
}
