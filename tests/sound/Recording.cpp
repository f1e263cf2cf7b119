// SPDX-License-Identifier: MIT
#include "Recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

// Reads a raw stereo dump down to its left channel and measures what was heard. Recording::read
// fills samples_, and between() cuts spans from it by time; those spans only view samples_, so the
// Recording must outlive them. The free functions take such spans and return a level, a step or a
// list of peaks, and the peaks of clickBandPeaks are what percentile999 sums up. Seconds and
// sample indexes are converted through Recording::rate. A file that cannot be opened yields no
// bytes and so an empty recording.
Recording Recording::read(const std::filesystem::path& rawFile) {
    std::ifstream in(rawFile, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    Recording recording;
    // Interleaved stereo frames of two 16-bit samples in the machine's byte order.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        // Copies the first two of each four bytes, which leaves the right sample out. A tail
        // shorter than a frame is dropped: 10 bytes give two samples.
        int16_t left;
        std::copy_n(&bytes[at], 2, reinterpret_cast<char*>(&left));
        recording.samples_.push_back(left);
    }
    return recording;
}

std::span<const int16_t> Recording::between(double from, double to) const {
    // Truncates to a sample index, so 0.5 s is 22050, and clamps it to the recording. The cast
    // comes before the clamp, so t * rate must fit in a ptrdiff_t.
    const auto index = [this](double t) {
        return std::clamp<std::ptrdiff_t>(std::ptrdiff_t(t * rate), 0,
                                          std::ptrdiff_t(samples_.size()));
    };
    const auto first = index(from);
    // A range whose end lies before its start becomes empty; a negative length would turn huge as
    // a size_t.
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
    // Turns the reverse position into a forward index: in {0, 5, 0} rend() - found is 2, so the
    // index is 1.
    return found == samples_.rend() ? -1 : double(samples_.rend() - found - 1) / rate;
}

int peak(std::span<const int16_t> samples) {
    int highest = 0;
    // Widened before abs, since -32768 has no positive counterpart in 16 bits.
    for (const int16_t s : samples) highest = std::max(highest, std::abs(int(s)));
    return highest;
}

int largestStepToSilence(std::span<const int16_t> samples) {
    // Silence is this many zeros in a row, so a wave that only crosses zero is no end.
    constexpr std::size_t silence = 32;
    int largest = 0;
    std::size_t zeros = 0;
    // Walks backwards, so zeros counts the run that follows sample i. A 500 before 32 zeros counts
    // as a step of 500, before 31 it does not, and neither does a sound that runs to the end of
    // the span.
    for (std::size_t i = samples.size(); i-- > 0;) {
        if (samples[i] != 0 && zeros >= silence)
            largest = std::max(largest, std::abs(int(samples[i])));
        zeros = samples[i] == 0 ? zeros + 1 : 0;
    }
    return largest;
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
    // The squared magnitude at this frequency, from the filter's last two states alone. Rounding
    // can leave it just below zero, hence the max before the root.
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    // A sine of amplitude A over N samples has a magnitude of about A * N / 2, so 2 / N gives A
    // back.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}

std::vector<double> clickBandPeaks(std::span<const int16_t> samples) {
    // A high-pass filter from 16 kHz: a unit impulse less a windowed-sinc low-pass. The
    // Blackman window keeps what leaks through from the music below -74 dB.
    constexpr int taps = 127;
    constexpr int middle = taps / 2;
    constexpr double cutoff = 16000.0 / Recording::rate;
    std::vector<double> filter(taps);
    for (int n = 0; n < taps; ++n) {
        const double x = n - middle;
        const double sinc =
            x == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
        const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * n / (taps - 1)) +
                         0.08 * std::cos(4 * std::numbers::pi * n / (taps - 1));
        filter[std::size_t(n)] = -sinc * w;
    }
    // The centre tap carries the unit impulse, which makes the negated low-pass a high-pass.
    filter[middle] += 1;
    // Integer division gives 44 samples, a little under a true millisecond.
    constexpr std::size_t millisecond = Recording::rate / 1000;
    std::vector<double> peaks;
    // The filter reads up to 126 samples past the window, so a start needs 171 samples from there
    // on; a shorter span gives no peaks.
    for (std::size_t start = 0; start + millisecond + taps <= samples.size();
         start += millisecond) {
        double highest = 0;
        for (std::size_t i = start; i < start + millisecond; ++i) {
            double sum = 0;
            for (int n = 0; n < taps; ++n)
                sum += filter[std::size_t(n)] * samples[i + std::size_t(n)];
            highest = std::max(highest, std::abs(sum));
        }
        // The floor keeps zero out of the logarithm: digital silence reads about -150 dB.
        peaks.push_back(20 * std::log10(std::max(highest, 1e-3) / 32768));
    }
    return peaks;
}

double percentile999(std::vector<double> peaks) {
    // Below the -150 dB that silence gives, so an empty list ranks under any real one.
    if (peaks.empty()) return -200;
    // The index is truncated: for 1000 peaks it is 998, the second highest, so one lone peak among
    // them does not count.
    const auto at = peaks.begin() + std::ptrdiff_t(double(peaks.size() - 1) * 0.999);
    std::nth_element(peaks.begin(), at, peaks.end());
    return *at;
}
