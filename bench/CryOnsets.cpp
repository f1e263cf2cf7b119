// SPDX-License-Identifier: MIT
#include "CryOnsets.h"

#include "Measures.h"
#include "tools/WavFile.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

// Measures how long after given moments a cry is heard, by recording what the sound server plays
// and searching it for the cry's shape. MonitorRecording runs parec, and a thread of its own
// collects the samples along with each block's arrival time, from which timeOf maps a sample to
// the bench's clock. cryAtRecordingRate brings the cry's file to the recording's rate, since
// cryDelaysMs compares the two sample by sample. The mutex guards samples and blocks between the
// reader and timeOf.
extern char** environ;

bool MonitorRecording::start() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string rateArgument = "--rate=" + std::to_string(rate);
    // The shortest fragments the server sends, so each block arrives soon after its
    // samples left the sink.
    const char* arguments[] = {
        "parec",        "--device=out.monitor", "--raw", "--format=s16le", rateArgument.c_str(),
        "--channels=1", "--latency-msec=1",     nullptr};
    const int failed = posix_spawnp(&parec_, "parec", &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go: while it is open, the reader sees no end of file
    // after parec ends, and stop would hang in join.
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
    // The order matters: parec's end closes the pipe's write end, the reader's next empty read
    // ends its loop, and only then can join return.
    kill(parec_, SIGTERM);
    waitpid(parec_, nullptr, 0);
    parec_ = -1;
    reader_.join();
}

void MonitorRecording::read(int fd) {
    std::vector<char> pending;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Taken before the lock, so that a wait for the mutex does not count as a late arrival.
        const int64_t arrived = bench::nowNs();
        if (got <= 0) break;
        pending.insert(pending.end(), buffer, buffer + got);
        std::lock_guard lock(mutex_);
        // A read may end inside a 2-byte sample: of 4097 bytes, 2048 samples are stored and the
        // odd byte waits in pending for the next read.
        const std::size_t whole = pending.size() / 2;
        const std::size_t first = samples_.size();
        samples_.resize(first + whole);
        std::memcpy(samples_.data() + first, pending.data(), whole * 2);
        pending.erase(pending.begin(), pending.begin() + long(whole * 2));
        blocks_.push_back({samples_.size(), arrived});
    }
    close(fd);
}

int64_t MonitorRecording::timeOf(std::size_t sample, int64_t near) const {
    std::lock_guard lock(mutex_);
    // A block arrives no sooner than its last sample left; the block that came soonest
    // after gives the offset of the recording's clock.
    int64_t offset = std::numeric_limits<int64_t>::max();
    for (const Block& b : blocks_) {
        if (std::abs(b.arrived - near) > 3'000'000'000) continue;
        // A block ending at sample 1 * rate that arrived at 5.02 s puts sample 0 at 4.02 s; one
        // ending at 2 * rate that arrived at 6.01 s puts it at 4.01 s, and the smaller is kept.
        offset = std::min(offset, b.arrived - int64_t(double(b.end) * 1e9 / rate));
    }
    return offset + int64_t(double(sample) * 1e9 / rate);
}

std::vector<int16_t> cryAtRecordingRate(const std::filesystem::path& wavFile) {
    constexpr int rate = MonitorRecording::rate;
    std::ifstream in(wavFile, std::ios::binary);
    const WavSummary wav = readWav({std::istreambuf_iterator<char>(in), {}});
    const std::vector<int16_t>& samples = wav.samples;
    const uint32_t fileRate = wav.sampleRate;
    // Keeps the division below from a zero rate and size() - 1 from wrapping round. With the empty
    // result, cryDelaysMs finds no energy and returns no delays.
    if (fileRate == 0 || samples.empty()) return {};
    // Linear interpolation, near enough to the mixer's own for a match of shapes.
    std::vector<int16_t> resampled(std::size_t(double(samples.size()) * rate / fileRate));
    for (std::size_t i = 0; i < resampled.size(); ++i) {
        // With a file at half the recording's rate, output sample 3 falls at position 1.5 and
        // becomes the mean of samples 1 and 2.
        const double position = double(i) * fileRate / rate;
        const auto before = std::size_t(position);
        const auto after = std::min(before + 1, samples.size() - 1);
        const double share = position - double(before);
        resampled[i] = int16_t(std::lround(samples[before] * (1 - share) + samples[after] * share));
    }
    return resampled;
}

std::vector<double> cryDelaysMs(const MonitorRecording& recording, const std::vector<int16_t>& cry,
                                const std::vector<int64_t>& moments) {
    // The first 30 ms: the cry's onset, long enough to stand out from the music.
    const std::size_t length =
        std::min<std::size_t>(cry.size(), MonitorRecording::rate * 30 / 1000);
    double cryEnergy = 0;
    for (std::size_t i = 0; i < length; ++i) cryEnergy += double(cry[i]) * cry[i];
    const auto& samples = recording.samples();
    std::vector<double> delays;
    if (samples.empty() || cryEnergy == 0) return delays;
    for (const int64_t moment : moments) {
        // The sample that left the server at the moment itself.
        const int64_t zero = recording.timeOf(0, moment);
        // A moment before the recording began gives a negative index, which would turn huge as an
        // unsigned one; the search then starts at sample 0.
        const auto first = std::size_t(
            std::max<int64_t>(0, int64_t(double(moment - zero) * MonitorRecording::rate / 1e9)));
        const std::size_t last = first + MonitorRecording::rate * 300 / 1000;
        // Every start in the 300 ms window needs a full onset after it, so a moment too near the
        // recording's end is passed over.
        if (last + length > samples.size()) continue;
        double best = 0;
        std::size_t bestAt = 0;
        for (std::size_t at = first; at < last; ++at) {
            double product = 0, energy = 0;
            for (std::size_t i = 0; i < length; ++i) {
                product += double(cry[i]) * samples[at + i];
                energy += double(samples[at + i]) * samples[at + i];
            }
            // Divided by both energies, the match does not depend on loudness: a cry at half
            // volume halves the product and quarters its energy, whose root is also half, and
            // still gives 1.
            const double match = energy > 0 ? product / std::sqrt(cryEnergy * energy) : 0;
            if (match > best) {
                best = match;
                bestAt = at;
            }
        }
        // A moment without a clear match adds nothing, so the delays can be fewer than the moments
        // and do not pair with them by index.
        if (best < 0.5) continue;
        delays.push_back(double(recording.timeOf(bestAt, moment) - moment) / 1e6);
    }
    return delays;
}
