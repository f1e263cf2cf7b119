// SPDX-License-Identifier: MIT
#include "RecordingMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Turns a recording of the sound server into measurements: a clock fitted to block arrivals, the
// place where a known sound starts, and the runs of silence. The clock fit keeps one arrival per
// stretch, puts a least-squares line through them and lowers it to touch the lowest. The fit
// between two moments only picks a range of arrivals and hands it on. The functions share no
// state, and a clock or match that cannot be worked out comes back as an empty optional.
std::optional<RecordingClock> fitRecordingClock(const std::vector<BlockArrival>& arrivals, int rate,
                                                std::size_t stretchFrames) {
    if (arrivals.empty() || rate <= 0 || stretchFrames == 0) return std::nullopt;
    const double nominal = 1e9 / rate;
    // The earliest arrival of each stretch, against the nominal clock, so the sums below
    // stay small.
    struct Point {
        double frame, lead;
    };
    std::vector<Point> earliest;
    for (const BlockArrival& a : arrivals) {
        const double lead = double(a.arrivedNs) - double(a.frames) * nominal;
        const std::size_t stretch = a.frames / stretchFrames;
        // Only the newest point is compared, so a stretch stays one point because its blocks come
        // next to each other.
        if (earliest.empty() || std::size_t(earliest.back().frame) / stretchFrames != stretch) {
            earliest.push_back({double(a.frames), lead});
        } else if (lead < earliest.back().lead) {
            earliest.back() = {double(a.frames), lead};
        }
    }
    if (earliest.size() < 2) return std::nullopt;
    double meanFrame = 0, meanLead = 0;
    for (const Point& p : earliest) {
        meanFrame += p.frame;
        meanLead += p.lead;
    }
    meanFrame /= double(earliest.size());
    meanLead /= double(earliest.size());
    double covariance = 0, variance = 0;
    for (const Point& p : earliest) {
        covariance += (p.frame - meanFrame) * (p.lead - meanLead);
        variance += (p.frame - meanFrame) * (p.frame - meanFrame);
    }
    if (variance == 0) return std::nullopt;
    const double slope = covariance / variance;
    double origin = meanLead - slope * meanFrame;
    for (const Point& p : earliest) origin = std::min(origin, p.lead - slope * p.frame);
    // The fit was of leads, so the nominal length goes back on: at 44.1 kHz a clock 450 ppm fast
    // gives a slope near -10.2 ns on 22675.7.
    return RecordingClock{origin, nominal + slope};
}

std::optional<RecordingClock> fitRecordingClockBetween(const std::vector<BlockArrival>& arrivals,
                                                       int rate, int64_t fromNs, int64_t toNs) {
    const auto byArrival = [](const BlockArrival& a, int64_t ns) { return a.arrivedNs < ns; };
    const auto first = std::lower_bound(arrivals.begin(), arrivals.end(), fromNs, byArrival);
    const auto last = std::lower_bound(first, arrivals.end(), toNs, byArrival);
    // Frame counts still run from the start of the recording, so the fitted origin is that of
    // frame 0, not of the window. A window without arrivals gives none.
    return fitRecordingClock({first, last}, rate, std::size_t(rate) / 4);
}

std::optional<Onset> bestMatch(const std::vector<float>& recording, const std::vector<float>& sound,
                               std::size_t from, std::size_t to) {
    const std::size_t length = sound.size();
    if (length == 0 || recording.size() < length) return std::nullopt;
    // The last start that fits is size - length, so 1000 frames and a sound of 400 allow starts 0
    // to 600.
    to = std::min(to, recording.size() - length + 1);
    if (from >= to) return std::nullopt;
    double soundEnergy = 0;
    for (const float s : sound) soundEnergy += double(s) * s;
    if (soundEnergy == 0) return std::nullopt;
    // The energy of the recording under the sound, slid along one frame at a time.
    double energy = 0;
    for (std::size_t i = 0; i < length; ++i)
        energy += double(recording[from + i]) * recording[from + i];
    // Minus infinity lets the first start win even when its correlation is negative; later only a
    // strictly better one replaces it, so ties go to the earliest.
    Onset best{from, -std::numeric_limits<double>::infinity(), 0};
    for (std::size_t at = from; at < to; ++at) {
        if (at > from) {
            const double leaving = recording[at - 1], entering = recording[at + length - 1];
            // Rounding in the running sum could take it just below zero, which the square root
            // below could not bear.
            energy = std::max(0.0, energy - leaving * leaving + entering * entering);
        }
        double product = 0;
        const float* window = recording.data() + at;
        for (std::size_t i = 0; i < length; ++i) product += double(sound[i]) * window[i];
        const double correlation = energy > 0 ? product / std::sqrt(soundEnergy * energy) : 0;
        if (correlation > best.correlation) best = {at, correlation, product / soundEnergy};
    }
    return best;
}

std::vector<std::size_t> zeroRuns(const std::vector<int16_t>& interleaved, int channels,
                                  std::size_t from, std::size_t to, std::size_t shortest,
                                  std::vector<std::size_t>* starts) {
    std::vector<std::size_t> runs;
    if (channels <= 0) return runs;
    to = std::min(to, interleaved.size() / std::size_t(channels));
    std::size_t run = 0;
    const auto endRun = [&](std::size_t end) {
        // A run of no frames is never reported, even when shortest is 0.
        if (run >= shortest && run > 0) {
            runs.push_back(run);
            if (starts) starts->push_back(end - run);
        }
        run = 0;
    };
    for (std::size_t frame = from; frame < to; ++frame) {
        const int16_t* samples = interleaved.data() + frame * std::size_t(channels);
        const bool silent =
            std::all_of(samples, samples + channels, [](int16_t s) { return s == 0; });
        if (silent) {
            ++run;
        } else {
            endRun(frame);
        }
    }
    // A run that reaches the end of the range has no sounding frame after it to close it.
    endRun(to);
    return runs;
}
