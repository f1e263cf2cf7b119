// SPDX-License-Identifier: MIT
// The output libraries side by side, each in a process of its own playing the same PCM
// through the same PulseAudio null sink: the game's tune rendered once by FluidSynth and
// looped, with the cry mixed over it every 1.1 s, then silence. It prints each one's CPU
// and wake-ups, the sound server's CPU beside them, the cry's delay from the moment it was
// asked for to its first frame at the server's monitor, and the underruns in the music.
//   output_bench                                     runs them all and prints the table
//   output_bench --play LIBRARY MUSIC CRY SECONDS    one of them (run by the bench); MUSIC
//                                                    and CRY are raw stereo and mono
//                                                    16-bit PCM, "-" for silence
// Without PULSE_SERVER it runs beside a server of tests/support/testlib.sh.
#include "Measures.h"
#include "MonitorRecording.h"
#include "OutputLibraries.h"
#include "ProcessWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fluidsynth.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace {

using bench::ms;
using bench::nowNs;

// With settleNs and endMarginNs taken off, 72 s of music and 17 s of silence are measured.
constexpr int musicSeconds = 75, silenceSeconds = 20;
// Cries fall at 1.0 s, 2.1 s and so on up to 74.7 s, which makes 68 in a run of 75 s.
constexpr int64_t cryEveryNs = 1'100'000'000;
// The cry is mixed at the game's volume for it, and looked for as player_bench does.
constexpr double cryGain = 81.0 / 128;
// What is measured of each run: from 2 s after its output opened to 1 s before its end.
constexpr int64_t settleNs = 2'000'000'000, endMarginNs = 1'000'000'000;

// The counterpart of writeRaw: samples in the machine's own byte order with no header. "-" gives
// no samples, which stands for silence, and an odd byte at the end is dropped by the division.
template <typename Sample>
std::vector<Sample> readRaw(const std::string& path) {
    std::vector<Sample> samples;
    if (path == "-") return samples;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    samples.resize(bytes.size() / sizeof(Sample));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sample));
    return samples;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// child is started to read it.
template <typename Sample>
void writeRaw(const std::string& path, const std::vector<Sample>& samples) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               std::streamsize(samples.size() * sizeof(Sample)));
}

// The child's side of runOne. It talks to the bench through lines on stdout: "@openMs" and "@open"
// once the output runs, and one "@cry." line with the time of each request.
int play(const std::string& library, const std::string& music, const std::string& cry,
         int seconds) {
    // Declared ahead of the output that plays from it, and still there when the output is closed
    // below.
    outputs::Signal signal(readRaw<int16_t>(music), readRaw<int16_t>(cry));
    const bool cries = cry != "-";
    std::string fault;
    const int64_t opening = nowNs();
    auto output = outputs::openOutput(library, signal, fault);
    if (!output) {
        std::fprintf(stderr, "output_bench: %s: %s\n", library.c_str(), fault.c_str());
        return 1;
    }
    const int64_t open = nowNs();
    bench::report("openMs", ms(open - opening));
    std::printf("@open %lld\n", static_cast<long long>(open));
    // runOne waits for this line before it measures. Left in the buffer of a pipe, it would arrive
    // at the end of the run, long after the 20 s allowed for opening.
    std::fflush(stdout);
    int n = 0;
    // Each time is counted from the planned one before it, so a late wake-up does not push back
    // the cries that follow. The first comes 1 s after opening.
    for (int64_t next = open + 1'000'000'000; next < open + int64_t(seconds) * 1'000'000'000;
         next += cryEveryNs) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(next - nowNs()));
        // A silent run still wakes at the same times, so this loop costs both kinds of run about
        // the same.
        if (!cries) continue;
        // Taken before the request, so that the delay covers everything the library does with it.
        const int64_t asked = nowNs();
        signal.cry();
        std::printf("@cry.%03d %lld\n", n++, static_cast<long long>(asked));
    }
    // Works because steady_clock and nowNs count the same monotonic clock, which also lets the
    // bench compare these times with its own.
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(open + int64_t(seconds) * 1'000'000'000)));
    // Closes the output while the signal it plays still exists. The cry lines leave with the flush
    // after it, in time for runOne, which reads them once the child has ended.
    output.reset();
    std::fflush(stdout);
    return 0;
}

// The tune as the game's synthesizer plays it, looped, for `seconds`.
std::vector<int16_t> renderedTune(const char* midi, int seconds) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", outputs::rate);
    // Chorus is on by default in FluidSynth, so it has to be switched off here.
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, BRELMOOR_SOUNDFONT, 1);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add(player, midi);
    // -1 repeats the tune without end, so it fills the buffer however short it is.
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    std::vector<int16_t> pcm(std::size_t(seconds) * outputs::rate * outputs::channels);
    // The index counts samples and a frame has two of them, so a step is twice the block. The last
    // block is cut to the frames left, which keeps the write inside the buffer.
    for (std::size_t at = 0; at < pcm.size(); at += 2 * outputs::blockFrames) {
        const int frames = int(std::min<std::size_t>(outputs::blockFrames, (pcm.size() - at) / 2));
        // Left and right go to the same buffer at offsets 0 and 1 with a stride of 2, which
        // interleaves them. Rendering also moves the player on, so the tune is made as fast as the
        // CPU allows.
        fluid_synth_write_s16(synth, frames, pcm.data() + at, 0, 2, pcm.data() + at, 1, 2);
    }
    // The player uses the synth and the synth its settings, so they go in the reverse order of
    // their making.
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return pcm;
}

// The times are on nowNs's clock: open as the child told it, end reckoned from it, and cries as
// the moments of asking. The shares cover the steady stretch, and ok is set last, once the child
// has ended well.
struct Run {
    bool ok = false;
    int64_t open = 0, end = 0;
    double openMs = 0;
    std::vector<int64_t> cries;
    ProcessShare output, server;
};

// One library in a process of its own, measured from outside over its steady stretch.
Run runOne(const QString& self, const QString& library, const QString& music, const QString& cry,
           int seconds, pid_t server) {
    Run run;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // SDL and OpenAL Soft choose their backend from these variables; both have to go through
    // PulseAudio for the server's monitor to hear them and the figures to compare.
    environment.insert("SDL_AUDIODRIVER", "pulseaudio");
    environment.insert("ALSOFT_DRIVERS", "pulse");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    child.setProcessEnvironment(environment);
    child.start(self, {"--play", library, music, cry, QString::number(seconds)});
    QByteArray output;
    const QDeadlineTimer opening(20000);
    // The space belongs to the mark: "@openMs " comes first and would match without it. The line
    // also has to be complete, or the time could be cut short in the middle of its digits.
    while (!output.contains("@open ") || !output.mid(output.indexOf("@open ")).contains('\n')) {
        if (opening.hasExpired() || child.state() == QProcess::NotRunning) break;
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    const int at = output.indexOf("@open ");
    if (at < 0) {
        child.kill();
        child.waitForFinished(2000);
        std::fprintf(stderr, "output_bench: %s did not open: %s\n", qPrintable(library),
                     child.readAllStandardError().constData());
        return run;
    }
    // Skips the six characters of "@open " and takes the digits up to the line's end.
    run.open = output.mid(at + 6, output.indexOf('\n', at) - at - 6).toLongLong();
    run.end = run.open + int64_t(seconds) * 1'000'000'000;
    const auto sleepUntil = [](int64_t ns) {
        if (ns > nowNs()) std::this_thread::sleep_for(std::chrono::nanoseconds(ns - nowNs()));
    };
    // Leaves out the loading of the library and the filling of its first buffers, which would
    // weigh on a short run.
    sleepUntil(run.open + settleNs);
    const ProcessSample outputFrom = sampleProcess(pid_t(child.processId()));
    const ProcessSample serverFrom = sampleProcess(server);
    // Stops while the child is still playing, so its accounts in /proc are there and its closing
    // is not counted.
    sleepUntil(run.end - endMarginNs);
    // The same order as in the first pair of samples, so both shares span nearly the same stretch.
    run.output = shareBetween(outputFrom, sampleProcess(pid_t(child.processId())));
    run.server = shareBetween(serverFrom, sampleProcess(server));
    if (!child.waitForFinished(20000)) {
        child.kill();
        child.waitForFinished(2000);
    }
    output += child.readAllStandardOutput();
    // A crash and a fault told by the exit code both leave ok false, and runBench then gives the
    // run no figures.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "output_bench: %s failed: %s\n", qPrintable(library),
                     child.readAllStandardError().constData());
        return run;
    }
    for (const QByteArray& line : output.split('\n')) {
        // "@cry.007 123456" gives 123456. The lines come in the order of asking, so the numbers in
        // their names are not needed.
        if (line.startsWith("@cry."))
            run.cries.push_back(line.mid(line.indexOf(' ') + 1).toLongLong());
        if (line.startsWith("@openMs ")) run.openMs = line.mid(8).toDouble();
    }
    run.ok = true;
    return run;
}

int runBench(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // -1 when no server is found; its samples then stay empty and its CPU reads 0.
    const pid_t server = soundServerPid();
    std::printf(
        "output_bench: %d cores, load average %s, PULSE_SERVER=%s (pid %d)\n",
        QThread::idealThreadCount(),
        [] {
            std::string load;
            std::ifstream("/proc/loadavg") >> load;
            return load;
        }()
            .c_str(),
        qgetenv("PULSE_SERVER").constData(), int(server));
    // Holds both PCM files until every child has read them, and goes when the function returns.
    QTemporaryDir files;
    const QString music = files.filePath("tune.raw"), cry = files.filePath("cry.raw");
    writeRaw(music.toStdString(), renderedTune(BRELMOOR_MUSIC, musicSeconds));
    std::vector<int16_t> cryPcm;
    // The gain of 81/128 is about 0.633, so a sample of 10000 becomes 6328. As it is below 1, it
    // cannot push a sample out of the 16-bit range.
    for (const float s : soundStartAtRecordingRate(BRELMOOR_CRY, 2000))
        cryPcm.push_back(int16_t(std::lround(s * cryGain)));
    writeRaw(cry.toStdString(), cryPcm);
    // The estimate is in whole minutes: (75 + 20 + 8) * 4 / 60 + 1 gives 7.
    std::printf(
        "each library plays %d s of sailor.mid with the cry every 1.1 s, then %d s of "
        "silence, in blocks of %d frames; about %d minutes...\n",
        musicSeconds, silenceSeconds, outputs::blockFrames,
        (musicSeconds + silenceSeconds + 8) * 4 / 60 + 1);
    std::fflush(stdout);

    // One recording runs through all the libraries. Each run's part is found afterwards by its
    // open and end times, so it has to start before the first child and stop after the last.
    MonitorRecording monitor;
    if (!monitor.start()) {
        std::fprintf(stderr, "output_bench: cannot record the sound server with parec\n");
        return 1;
    }
    struct Result {
        const char* library;
        Run music, silence;
    };
    std::vector<Result> results;
    // One after the other, so that no two outputs load the server or sound in the recording
    // together.
    for (const char* library : outputs::libraries) {
        Result r{library, {}, {}};
        r.music = runOne(self, library, music, cry, musicSeconds, server);
        r.silence = runOne(self, library, "-", "-", silenceSeconds, server);
        results.push_back(r);
        // Keeps a gap between one library's end and the next one's start.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    monitor.stop();

    // The recording is searched after all the runs, so this work takes no CPU from a measured
    // stretch.
    const std::vector<int16_t> samples = monitor.samples();
    const std::vector<BlockArrival> arrivals = monitor.arrivals();
    const std::vector<float> mono = monoOf(samples);
    const std::vector<float> cryStart = soundStartAtRecordingRate(BRELMOOR_CRY, cryTemplateMs);
    // Half a millisecond in frames, rounded up: at 44100 Hz, 22.05 becomes 23.
    const auto shortest = std::size_t(std::ceil(0.5 * MonitorRecording::rate / 1000));

    std::printf("\n%-13s %-22s %-22s %-14s %-26s %-10s %s\n", "library", "music: CPU, wake-ups/s",
                "silence: CPU, wake/s", "server, music", "cry p50 / p99 / max", "underruns",
                "open");
    QStringList clocks;
    for (const Result& r : results) {
        // Without its music run a library has no figures to show; if only its silent run failed,
        // the row below has "-" in that column.
        if (!r.music.ok) {
            std::printf("%-13s did not play\n", r.library);
            continue;
        }
        std::vector<double> delays;
        // Opposite infinities let the first cry found set both ends of the range.
        double lowestPpm = INFINITY, highestPpm = -INFINITY;
        int missed = 0;
        for (const int64_t asked : r.music.cries) {
            // The run's open and end times bound the search, so that a cry of another library is
            // not taken for this one.
            const auto found = cryAfter(mono, arrivals, cryStart, asked, r.music.open, r.music.end);
            if (!found) {
                // Counted and shown apart, as a cry that was not found has no delay to put into
                // the spread.
                ++missed;
                continue;
            }
            delays.push_back(found->delayMs);
            lowestPpm = std::min(lowestPpm, found->driftPpm);
            highestPpm = std::max(highestPpm, found->driftPpm);
        }
        std::size_t underruns = 0;
        const auto fromClock = clockNear(arrivals, r.music.open + settleNs);
        const auto toClock = clockNear(arrivals, r.music.end - endMarginNs);
        if (fromClock && toClock) {
            // Turns the ends of the steady stretch into frames of the recording, each by the clock
            // fitted near it, since the recording's rate drifts against the monotonic clock.
            const auto from = std::size_t(fromClock->frameAt(double(r.music.open + settleNs)));
            const auto to = std::size_t(toClock->frameAt(double(r.music.end - endMarginNs)));
            underruns = zeroRuns(samples, MonitorRecording::channels, from, to, shortest).size();
        }
        const bench::Spread d = bench::spreadOf(delays);
        // The pointers of qPrintable belong to temporaries that live until the whole statement
        // ends, so they hold for the length of the printf. The widths are those of the heading
        // above.
        std::printf("%-13s %-22s %-22s %-14s %-26s %-10zu %.0f ms\n", r.library,
                    qPrintable(QString("%1, %2")
                                   .arg(r.music.output.cpuPerWallSecond, 0, 'f', 4)
                                   .arg(r.music.output.wakeUpsPerSecond, 0, 'f', 0)),
                    r.silence.ok
                        ? qPrintable(QString("%1, %2")
                                         .arg(r.silence.output.cpuPerWallSecond, 0, 'f', 4)
                                         .arg(r.silence.output.wakeUpsPerSecond, 0, 'f', 0))
                        : "-",
                    qPrintable(QString::number(r.music.server.cpuPerWallSecond, 'f', 4)),
                    qPrintable(QString("%1 / %2 / %3 ms (%4%5)")
                                   .arg(d.p50, 0, 'f', 1)
                                   .arg(d.p99, 0, 'f', 1)
                                   .arg(d.max, 0, 'f', 1)
                                   .arg(delays.size())
                                   .arg(missed ? QString(", %1 missed").arg(missed) : QString())),
                    underruns, r.music.openMs);
        // Gathered here and printed under the table, so the rows stay unbroken.
        clocks << QString("%1 %2 to %3")
                      .arg(r.library)
                      .arg(lowestPpm, 0, 'f', 0)
                      .arg(highestPpm, 0, 'f', 0);
    }
    // 75 s less the 2 s at the start and the 1 s at the end: 72 s.
    std::printf("\n  underruns: runs of >= 0.5 ms of exact zeros in %.0f s of music each\n",
                double(musicSeconds) - ms(settleNs + endMarginNs) / 1000);
    std::printf(
        "  the recording's clock against CLOCK_MONOTONIC, fitted near each cry, in ppm: %s\n",
        qPrintable(clocks.join("; ")));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The child's form has to be tested first, as the check below turns away everything that has
    // arguments.
    if (argc == 6 && std::strcmp(argv[1], "--play") == 0)
        return play(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (argc != 1) {
        std::fprintf(stderr, "usage: output_bench [--play LIBRARY MUSIC CRY SECONDS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        // The && chain runs the bench only when the server has started. The trap is set before the
        // start, so that the server is stopped however bash leaves.
        const std::string command = std::string(". ") + BRELMOOR_PULSE_SERVER +
                                    " && trap stopPulseServer EXIT && startPulseServer && \"$1\"";
        // After the command the first word becomes $0 and the bench's path $1. Bash stays as the
        // parent, which the trap needs, and execl comes back only when bash could not be run.
        execl("/bin/bash", "bash", "-c", command.c_str(), "bash", self.c_str(), nullptr);
        std::fprintf(stderr, "output_bench: cannot start a sound server: %s\n", strerror(errno));
        return 1;
    }
    return runBench(argc, argv);
}
