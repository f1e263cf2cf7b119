// SPDX-License-Identifier: MIT
#include "MonitorRecording.h"

#include "Measures.h"
#include "support/WavFile.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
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
        const int64_t arrived = bench::nowNs();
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

std::optional<RecordingClock> clockNear(const std::vector<BlockArrival>& arrivals, int64_t ns) {
    return fitRecordingClockBetween(arrivals, MonitorRecording::rate, ns - 5'000'000'000,
                                    ns + 5'000'000'000);
}

std::optional<CryFound> cryAfter(const std::vector<float>& mono,
                                 const std::vector<BlockArrival>& arrivals,
                                 const std::vector<float>& cryStart, int64_t momentNs,
                                 int64_t fromNs, int64_t toNs) {
    const auto clock = fitRecordingClockBetween(arrivals, MonitorRecording::rate,
                                                std::max(fromNs, momentNs - 5'000'000'000),
                                                std::min(toNs, momentNs + 5'000'000'000));
    if (!clock) return std::nullopt;
    // From 2 ms before, as the moment may be known to a millisecond only.
    const auto from = std::size_t(std::max(0.0, clock->frameAt(double(momentNs) - 2e6)));
    const auto to = std::size_t(std::max(0.0, clock->frameAt(double(momentNs) + 250e6)));
    const auto onset = bestMatch(mono, cryStart, from, to);
    if (!onset || onset->correlation < 0.5 || onset->gain < 0.5 || onset->gain > 0.75)
        return std::nullopt;
    return CryFound{(clock->timeOf(double(onset->frame)) - double(momentNs)) / 1e6, onset->gain,
                    clock->driftPpm(MonitorRecording::rate)};
}

std::vector<float> monoOf(const std::vector<int16_t>& interleaved) {
    constexpr int channels = MonitorRecording::channels;
    std::vector<float> mono(interleaved.size() / channels);
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + std::size_t(c)];
        mono[f] = sum / channels;
    }
    return mono;
}

std::vector<float> soundStartAtRecordingRate(const std::filesystem::path& wavFile, int ms) {
    constexpr int rate = MonitorRecording::rate;
    std::ifstream in(wavFile, std::ios::binary);
    const WavSummary wav = readWav({std::istreambuf_iterator<char>(in), {}});
    const std::vector<int16_t>& samples = wav.samples;
    if (wav.channels != 1 || wav.sampleRate == 0 || samples.empty())
        throw std::runtime_error(wavFile.string() + " is not a mono 16-bit WAV file");
    // Linear interpolation, near enough to the mixer's own for a match of shapes.
    const double step = double(wav.sampleRate) / rate;
    const std::size_t frames = std::min(std::size_t(double(samples.size()) / step),
                                        std::size_t(rate) * std::size_t(ms) / 1000);
    std::vector<float> resampled(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double position = double(i) * step;
        const auto before = std::size_t(position);
        const auto after = std::min(before + 1, samples.size() - 1);
        const double share = position - double(before);
        resampled[i] = float(samples[before] * (1 - share) + samples[after] * share);
    }
    return resampled;
}
