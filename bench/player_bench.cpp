// SPDX-License-Identifier: MIT
// The real game as a player has it: the program brelmoor in a real X window, keys through
// the X server's XTEST, the sound through a real PulseAudio server whose null sink's
// monitor the bench records. Beside it, bare Qt references in the same run. It prints:
//   P5  CPU per wall second while racing, against a bare moving circle, with the sound
//       server's own CPU beside it, and both programs' CPU by thread; and against the
//       circle's CPU plus a bare SDL_mixer player's of the same tune at the same buffer
//   P4  peak memory against a bare window
//   the cry's delay from the key event as the X server stamped it to the cry's first
//       frame at the server's monitor, and the underruns in the music while racing
//   at rest: the game's CPU and wake-ups beside a bare window's, and whether the game
//       still has a stream at the server 3 s after the last sound
// It always runs itself in an X session of its own (tests/support/x-display.sh), as it presses
// keys on whatever window has the focus, and without PULSE_SERVER beside a server of
// tests/support/testlib.sh; each ends with it.
#include "Children.h"
#include "Measures.h"
#include "MonitorRecording.h"
#include "PlayerSession.h"
#include "ProcessWatch.h"
#include "XKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::ms;
using bench::nowNs;
using namespace std::chrono_literals;

constexpr int restSeconds = 20;
// The bare music player is measured over this long once its device plays.
constexpr auto bareMusicFor = 20s;
// How long the game plays after rest, for its first sound and the clock near it.
constexpr int64_t restEndNs = 4'000'000'000;
// A run of exact zeros at least this long while music plays is an underrun.
constexpr double underrunMs = 0.5;
// Set by the bench for itself inside its own X session.
constexpr const char* ownDisplayVariable = "PLAYER_BENCH_OWN_DISPLAY";

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The sink inputs at the server of one process, with their properties as pactl gives them.
std::vector<QString> sinkInputsOf(qint64 pid) {
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    pactl.waitForFinished(5000);
    std::vector<QString> found;
    const QString all = QString::fromUtf8(pactl.readAllStandardOutput());
    for (const QString& input : all.split("Sink Input #", Qt::SkipEmptyParts)) {
        if (input.contains(QString("application.process.id = \"%1\"").arg(pid)))
            found.push_back(input);
    }
    return found;
}

QString propertyOf(const QString& sinkInput, const QString& name) {
    for (const QString& line : sinkInput.split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(name + " = ")) return trimmed.mid(name.size() + 3);
    }
    return "(none)";
}

// The bound on the cry's p99; each cry later than it is told by its game and Space.
constexpr double cryBoundMs = 25;

struct CryDelays {
    std::vector<double> delaysMs, gains, driftsPpm;
    int rejected = 0;
    std::string late;
};

CryDelays cryDelays(const std::vector<float>& mono, const std::vector<BlockArrival>& arrivals,
                    const std::vector<float>& cry, const std::vector<Game>& games) {
    CryDelays d;
    for (std::size_t n = 0; n < games.size(); ++n) {
        const Game& g = games[n];
        for (std::size_t s = 0; s < g.spaces.size(); ++s) {
            const XKeys::Press& space = g.spaces[s];
            const int64_t start = serverStampNs(*g.start);
            const auto found =
                cryAfter(mono, arrivals, cry, serverStampNs(space), start, start + gameNs);
            if (!found) {
                ++d.rejected;
                continue;
            }
            d.delaysMs.push_back(found->delayMs);
            if (found->delayMs > cryBoundMs)
                d.late += " game " + std::to_string(n + 1) + " Space " + std::to_string(s + 1) +
                          " " + QString::number(found->delayMs, 'f', 1).toStdString() + " ms;";
            d.gains.push_back(found->gain);
            d.driftsPpm.push_back(found->driftPpm);
        }
    }
    return d;
}

void row(const char* figure, const char* target, const QString& game, const QString& reference,
         std::optional<bool> met) {
    std::printf("%-44s %-12s %-30s %-34s %s\n", figure, target, qPrintable(game),
                qPrintable(reference),
                !met   ? "-"
                : *met ? "yes"
                       : "NO");
}

// The sound server's threads as the kernel schedules them: a desktop runs its data threads at
// real-time priority, so a run without it is not quite what a player has.
void printServerScheduling(pid_t pulseServer) {
    std::vector<pid_t> processes = pipeWireServerPids();
    if (pulseServer > 0) processes.push_back(pulseServer);
    std::string all;
    for (pid_t pid : processes) {
        std::string name;
        std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> name;
        all += (all.empty() ? "" : "; ") + name + " " + schedulingOf(pid);
    }
    const bool realTime =
        all.find("FIFO") != std::string::npos || all.find("RR") != std::string::npos;
    std::printf("the sound server's threads: %s%s\n", all.empty() ? "(not found)" : all.c_str(),
                realTime ? "" : "; none at real-time priority, which a desktop gives them");
}

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

int runBench(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QDir binaries(QCoreApplication::applicationDirPath());
    QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (!environment.contains("SDL_AUDIODRIVER"))
        environment.insert("SDL_AUDIODRIVER", "pulseaudio");
    if (!environment.contains("XDG_RUNTIME_DIR"))
        environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const pid_t server = soundServerPid();
    std::printf(
        "player_bench: %d cores, load average %.2f, display %s, PULSE_SERVER=%s "
        "(pid %d), SDL_AUDIODRIVER=%s\n",
        QThread::idealThreadCount(), loadAverage(), qgetenv("DISPLAY").constData(),
        qgetenv("PULSE_SERVER").constData(), int(server),
        qPrintable(environment.value("SDL_AUDIODRIVER")));
    printServerScheduling(server);
    XKeys keys;
    if (!keys.fault().empty()) {
        std::fprintf(stderr, "player_bench: %s\n", keys.fault().c_str());
        return 1;
    }
    MonitorRecording monitor;
    if (!monitor.start()) {
        std::fprintf(stderr, "player_bench: cannot record the sound server with parec\n");
        return 1;
    }
    // What the server spends on the recording alone, before anything plays.
    sleepFor(1000ms);
    const ProcessSample serverAloneFrom = sampleProcess(server);
    sleepFor(5000ms);
    const ProcessShare serverAlone = shareBetween(serverAloneFrom, sampleProcess(server));
    std::printf(
        "two whole games raced along the walls beside a bare moving circle, then "
        "%d s at rest beside a bare window, after a bare SDL_mixer player alone; about 3.5 "
        "minutes...\n",
        restSeconds);
    std::fflush(stdout);
    auto circle =
        startChild(binaries.filePath("bare_reference"), {"--animate", "200000"}, environment);
    sleepFor(1000ms);
    // The bare music player, on the same path before the game starts, so that its music
    // is not in the recording the game is measured by, at the game's music buffer there:
    // short on SDL's PipeWire driver, where the cry is mixed into the music, long through a
    // server, where each cry has a stream of its own (pipeWireBufferFrames and
    // serverBufferFrames of sound/MixerOutput.cpp).
    const int gameBufferFrames = environment.value("SDL_AUDIODRIVER") == "pipewire" ? 256 : 4096;
    auto bareMusic =
        startChild(binaries.filePath("bare_mixer_player"),
                   {BRELMOOR_SOUNDFONT, BRELMOOR_MUSIC,
                    QString::number(std::chrono::milliseconds(bareMusicFor + 4s).count()),
                    QString::number(gameBufferFrames)},
                   environment);
    sleepFor(2000ms);
    const ProcessSample bareMusicFrom = sampleProcess(pid_t(bareMusic->processId()));
    sleepFor(bareMusicFor);
    const ProcessShare bareMusicShare =
        shareBetween(bareMusicFrom, sampleProcess(pid_t(bareMusic->processId())));
    if (!bareMusic->waitForFinished(10000) || bareMusic->exitCode() != 0) {
        std::fprintf(stderr, "player_bench: the bare SDL_mixer player failed\n");
        return 1;
    }
    auto game = startChild(binaries.filePath("brelmoor"), {}, environment);
    const QString mainWindow = "^Brelmoor v1\\.0$";
    if (!activate(mainWindow, 20000)) {
        std::fprintf(stderr, "player_bench: the game's window did not show\n");
        return 1;
    }
    // The sound's module loads once the first frame is painted.
    sleepFor(2000ms);

    std::vector<Game> games;
    QString streamWhileRacing;
    std::string gameSchedulingAtEnd;
    for (int n = 0; n < 2; ++n) {
        if (n > 0) activate(mainWindow, 5000);
        games.push_back(
            playGame(keys, pid_t(game->processId()), pid_t(circle->processId()), server));
        if (!games.back().start) {
            std::fprintf(stderr, "player_bench: F2 reached no game\n");
            return 1;
        }
        if (n == 0) {
            const auto inputs = sinkInputsOf(game->processId());
            if (!inputs.empty()) streamWhileRacing = inputs.front();
            gameSchedulingAtEnd = schedulingOf(pid_t(game->processId()));
        }
        if (!answerPrompt(keys, n + 1)) return 1;
    }
    circle->kill();
    circle->waitForFinished(2000);

    // At rest: the window open, no game, the last sound some seconds ago.
    auto bare = startChild(binaries.filePath("bare_reference"), {"--idle", "60000"}, environment);
    const int64_t waitedFrom = nowNs();
    while (nowNs() < waitedFrom + 20'000'000'000) {
        const auto last = monitor.lastSoundNs();
        if (last && nowNs() >= *last + 3'000'000'000) break;
        sleepFor(100ms);
    }
    const auto lastSound = monitor.lastSoundNs();
    const std::size_t restInputs = sinkInputsOf(game->processId()).size();
    const double sinceLastSound = lastSound ? double(nowNs() - *lastSound) / 1e9 : NAN;
    sleepUntil(waitedFrom + 3'000'000'000);
    const ProcessSample gameRestFrom = sampleProcess(pid_t(game->processId()));
    const ProcessSample bareRestFrom = sampleProcess(pid_t(bare->processId()));
    sleepFor(std::chrono::seconds(restSeconds));
    const ProcessShare gameRest =
        shareBetween(gameRestFrom, sampleProcess(pid_t(game->processId())));
    const ProcessShare bareRest =
        shareBetween(bareRestFrom, sampleProcess(pid_t(bare->processId())));
    const double gamePeakKiB = double(peakResidentKiBOf(pid_t(game->processId())));
    const double barePeakKiB = double(peakResidentKiBOf(pid_t(bare->processId())));

    // The first sound after rest: the music of a new game.
    activate(mainWindow, 5000);
    const auto restEnd = keys.press("F2");
    sleepFor(std::chrono::milliseconds(restEndNs / 1'000'000));
    game->terminate();
    game->waitForFinished(5000);
    bare->kill();
    bare->waitForFinished(2000);
    monitor.stop();

    const std::vector<int16_t> samples = monitor.samples();
    const std::vector<BlockArrival> arrivals = monitor.arrivals();
    const std::vector<float> mono = monoOf(samples);
    const std::vector<float> cry = soundStartAtRecordingRate(BRELMOOR_CRY, cryTemplateMs);
    const CryDelays cries = cryDelays(mono, arrivals, cry, games);

    std::size_t underruns = 0, longestZeros = 0;
    double racingSeconds = 0;
    // Where each underrun came: the seconds since its game's last Space before it.
    std::vector<QString> underrunsAfterSpace;
    const auto shortest = std::size_t(std::ceil(underrunMs * MonitorRecording::rate / 1000));
    for (const Game& g : games) {
        const int64_t start = serverStampNs(*g.start);
        const auto fromClock = clockNear(arrivals, start + racingFromNs);
        const auto toClock = clockNear(arrivals, start + racingToNs);
        if (!fromClock || !toClock) continue;
        const auto from = std::size_t(fromClock->frameAt(double(start + racingFromNs)));
        const auto to = std::size_t(toClock->frameAt(double(start + racingToNs)));
        std::vector<std::size_t> starts;
        const std::vector<std::size_t> runs =
            zeroRuns(samples, MonitorRecording::channels, from, to, shortest, &starts);
        for (std::size_t n = 0; n < runs.size(); ++n) {
            ++underruns;
            longestZeros = std::max(longestZeros, runs[n]);
            const double at = fromClock->timeOf(double(starts[n]));
            std::optional<int64_t> lastSpace;
            for (const XKeys::Press& space : g.spaces) {
                if (double(serverStampNs(space)) <= at) lastSpace = serverStampNs(space);
            }
            underrunsAfterSpace.push_back(
                lastSpace ? fixed((at - double(*lastSpace)) / 1e9, 2) + " s" : QString("-"));
        }
        racingSeconds += double(to - from) / MonitorRecording::rate;
    }

    std::optional<double> firstSoundMs;
    if (restEnd) {
        // Read by the clock after the key: the stream that opens for the sound changes
        // the sink's rate.
        const int64_t key = serverStampNs(*restEnd);
        const auto clock =
            fitRecordingClockBetween(arrivals, MonitorRecording::rate, key, key + restEndNs);
        const auto from =
            clock ? std::size_t(std::max(0.0, clock->frameAt(double(key)))) : mono.size();
        for (std::size_t f = from; f < mono.size(); ++f) {
            if (samples[2 * f] != 0 || samples[2 * f + 1] != 0) {
                firstSoundMs = ms(int64_t(clock->timeOf(double(f))) - key);
                break;
            }
        }
    }

    // P5 over both games.
    double gameCpu = 0, circleCpu = 0, serverCpu = 0, gameWakeUps = 0;
    for (const Game& g : games) {
        gameCpu += shareBetween(g.gameFrom, g.gameTo).cpuPerWallSecond / double(games.size());
        gameWakeUps += shareBetween(g.gameFrom, g.gameTo).wakeUpsPerSecond / double(games.size());
        circleCpu += shareBetween(g.circleFrom, g.circleTo).cpuPerWallSecond / double(games.size());
        if (server > 0)
            serverCpu +=
                shareBetween(g.serverFrom, g.serverTo).cpuPerWallSecond / double(games.size());
    }
    const double p5 = gameCpu / circleCpu, p4 = gamePeakKiB / barePeakKiB;
    const double bareCpu = circleCpu + bareMusicShare.cpuPerWallSecond;

    std::printf("\n%-44s %-12s %-30s %-34s %s\n", "figure", "target", "game", "reference", "met");
    row("P5 CPU s per wall s racing, to the circle", "<= 1.3",
        QString("%1 (ratio %2)").arg(fixed(gameCpu, 4), fixed(p5, 2)),
        QString("circle %1; server %2").arg(fixed(circleCpu, 4), fixed(serverCpu, 4)), p5 <= 1.3);
    row("racing CPU, to the circle + a bare SDL_mixer", "<= 1",
        QString("%1 (ratio %2)").arg(fixed(gameCpu, 4), fixed(gameCpu / bareCpu, 2)),
        QString("%1 + %2 = %3")
            .arg(fixed(circleCpu, 4), fixed(bareMusicShare.cpuPerWallSecond, 4), fixed(bareCpu, 4)),
        gameCpu <= bareCpu);
    row("P4 peak resident memory, to a bare window", "<= 2.5",
        QString("%1 MiB (ratio %2)").arg(fixed(gamePeakKiB / 1024, 1), fixed(p4, 2)),
        QString("%1 MiB").arg(fixed(barePeakKiB / 1024, 1)), p4 <= 2.5);
    const bench::Spread delay = bench::spreadOf(cries.delaysMs);
    row("cry: key event to the monitor p50/p99/max", "p99 <= 25",
        cries.delaysMs.empty()
            ? QString("no cry found")
            : QString("%1 / %2 / %3 ms")
                  .arg(fixed(delay.p50, 1), fixed(delay.p99, 1), fixed(delay.max, 1)),
        QString("%1 cries of %2 Spaces")
            .arg(cries.delaysMs.size())
            .arg(cries.delaysMs.size() + cries.rejected),
        cries.delaysMs.size() >= 60 && delay.p99 <= cryBoundMs);
    row("underruns: zero runs >= 0.5 ms in the music", "0",
        QString("%1 in %2 s (longest %3 ms)")
            .arg(underruns)
            .arg(fixed(racingSeconds, 0),
                 fixed(ms(int64_t(double(longestZeros) * 1e9 / MonitorRecording::rate)), 2)),
        "-", underruns == 0);
    row("at rest: CPU s per wall s", "<= 0.002", fixed(gameRest.cpuPerWallSecond, 4),
        QString("bare window %1").arg(fixed(bareRest.cpuPerWallSecond, 4)),
        gameRest.cpuPerWallSecond <= 0.002);
    row("at rest: wake-ups per second", "bare + 5", fixed(gameRest.wakeUpsPerSecond, 1),
        QString("bare window %1").arg(fixed(bareRest.wakeUpsPerSecond, 1)),
        gameRest.wakeUpsPerSecond <= bareRest.wakeUpsPerSecond + 5);
    row("at rest: sink inputs 3 s after the last sound", "0",
        QString("%1 (%2 s after it)").arg(restInputs).arg(fixed(sinceLastSound, 1)), "-",
        restInputs == 0);
    row("first sound after rest: F2 to the music", "<= 60",
        firstSoundMs ? QString("%1 ms").arg(fixed(*firstSoundMs, 1)) : QString("none"), "-",
        firstSoundMs && *firstSoundMs <= 60);

    std::printf("\nDetails\n");
    if (!cries.gains.empty()) {
        const auto [low, high] = std::minmax_element(cries.gains.begin(), cries.gains.end());
        std::printf(
            "  cry: template the first %d ms of Arg.wav, gains found %.3f to %.3f "
            "(accepted 0.5 to 0.75)\n",
            cryTemplateMs, *low, *high);
    }
    std::printf("  cry: Spaces with no cry (no checkpoint since the last, or no match): %d\n",
                cries.rejected);
    if (!cries.late.empty())
        std::printf("  cry: later than %.0f ms:%s\n", cryBoundMs, cries.late.c_str());
    if (!underrunsAfterSpace.empty()) {
        std::printf("  underruns, each after its game's last Space by:");
        for (const QString& after : underrunsAfterSpace) std::printf(" %s;", qPrintable(after));
        std::printf("\n");
    }
    std::vector<double> stampAhead, roundTrip;
    for (const Game& g : games) {
        for (const XKeys::Press& p : g.spaces) {
            stampAhead.push_back(ms(serverStampNs(p) - p.sentNs));
            roundTrip.push_back(ms(p.seenNs - p.sentNs));
        }
    }
    if (!stampAhead.empty()) {
        const auto [low, high] = std::minmax_element(stampAhead.begin(), stampAhead.end());
        std::printf(
            "  X server stamps as CLOCK_MONOTONIC: stamp - send %.2f to %.2f ms, "
            "send to raw event back p50 %.2f ms\n",
            *low, *high, bench::spreadOf(roundTrip).p50);
    }
    if (!cries.driftsPpm.empty()) {
        const auto [low, high] =
            std::minmax_element(cries.driftsPpm.begin(), cries.driftsPpm.end());
        std::printf(
            "  recording: %.1f s; its clock, fitted within 5 s of each cry, runs %+.0f to "
            "%+.0f ppm against CLOCK_MONOTONIC\n",
            double(mono.size()) / MonitorRecording::rate, *low, *high);
    }
    std::printf(
        "  racing: game wakes %.0f times a second; the sound server %.4f CPU s per wall s,\n"
        "    of which its monitor's 1 ms fragments to the bench's recording take about %.4f\n"
        "    (the server with the recording alone, before the game started)\n",
        gameWakeUps, serverCpu, serverAlone.cpuPerWallSecond);
    // What each thread takes of the game's share and the circle's: the UI threads do the
    // same work, so what the game spends beyond the circle is mostly its sound's.
    const auto printByThread = [&](const char* whose, auto from, auto to) {
        std::map<std::string, double> shares;
        for (const Game& g : games) {
            for (const auto& [name, share] : threadSharesBetween(g.*from, g.*to))
                shares[name] += share / double(games.size());
        }
        std::printf("  racing, %s CPU s per wall s by thread:", whose);
        for (const auto& [name, share] : shares) {
            if (share >= 0.00005) std::printf(" %s %.4f;", name.c_str(), share);
        }
        std::printf("\n");
    };
    printByThread("the game's", &Game::gameFrom, &Game::gameTo);
    printByThread("the circle's", &Game::circleFrom, &Game::circleTo);
    std::printf("  the game's threads as its first game ended: %s\n", gameSchedulingAtEnd.c_str());
    for (std::size_t n = 0; n < games.size(); ++n)
        std::printf("  game %zu: %zu Spaces\n", n + 1, games[n].spaces.size());
    if (!streamWhileRacing.isEmpty()) {
        std::printf("  the game's stream while racing:");
        for (const char* name :
             {"media.name", "application.name", "application.icon_name", "media.role"})
            std::printf(" %s %s;", name, qPrintable(propertyOf(streamWhileRacing, name)));
        std::printf("\n");
    } else {
        std::printf("  the game had no stream at the server while racing\n");
    }
    return 0;
}

// Runs this bench again inside a helper that ends with it: the X session or the sound
// server of the project's tools.
int runInside(const char* why, const std::string& command) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    execl("/bin/bash", "bash", "-c", command.c_str(), "bash", self.c_str(), nullptr);
    std::fprintf(stderr, "player_bench: cannot start %s: %s\n", why, strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: player_bench\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty(ownDisplayVariable)) {
        setenv(ownDisplayVariable, "1", 1);
        return runInside("an X session", std::string(BRELMOOR_X_SESSION) + " \"$1\"");
    }
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return runInside("a sound server",
                         std::string(". ") + BRELMOOR_PULSE_SERVER +
                             " && trap stopPulseServer EXIT && startPulseServer && \"$1\"");
    return runBench(argc, argv);
}
