// SPDX-License-Identifier: MIT
#include "Recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

Recording Recording::read(const std::filesystem::path& rawFile) {
    std::ifstream in(rawFile, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    Recording recording;
    // Interleaved stereo frames of two 16-bit samples in the machine's byte order.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        int16_t left;
        std::copy_n(&bytes[at], 2, reinterpret_cast<char*>(&left));
        recording.samples_.push_back(left);
    }
    return recording;
}

std::span<const int16_t> Recording::between(double from, double to) const {
    const auto index = [this](double t) {
        return std::clamp<std::ptrdiff_t>(std::ptrdiff_t(t * rate), 0,
                                          std::ptrdiff_t(samples_.size()));
    };
    const auto first = index(from);
    const auto last = std::max(first, index(to));
    return std::span<const int16_t>(samples_).subspan(std::size_t(first),
                                                      std::size_t(last - first));
}

double Recording::firstSound() const {
    const auto found =
        std::find_if(samples_.begin(), samples_.end(), [](int16_t s) { return s != 0; });
    return found == samples_.end() ? -1 : double(found - samples_.begin()) / rate;
}

double Recording::lastSound() const {
    const auto found =
        std::find_if(samples_.rbegin(), samples_.rend(), [](int16_t s) { return s != 0; });
    return found == samples_.rend() ? -1 : double(samples_.rend() - found - 1) / rate;
}

int peak(std::span<const int16_t> samples) {
    int highest = 0;
    for (const int16_t s : samples) highest = std::max(highest, std::abs(int(s)));
    return highest;
}

double toneLevel(std::span<const int16_t> samples, double frequency) {
    if (samples.empty()) return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / Recording::rate);
    double previous = 0, beforePrevious = 0;
    for (const int16_t s : samples) {
        const double next = s + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}
