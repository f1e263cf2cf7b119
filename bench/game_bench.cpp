// SPDX-License-Identifier: MIT
// Figures of the whole game in a real X window, beside a bare Qt reference run at the
// same time: the movement ticks, the start-up, the memory, the CPU and key to screen.
//   game_bench                       runs everything and prints the table
//   game_bench --first-frame NS      one start-up of the game (run by the bench)
//   game_bench --play                the scripted session (run by the bench)
// Without DISPLAY it runs itself again in an X session of its own (tests/support/x-display.sh);
// the sound goes to SDL's dummy driver unless SDL_AUDIODRIVER names another.
#include "Children.h"
#include "GameProcesses.h"
#include "Measures.h"
#include "race/RaceState.h"
#include "race/RaceWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

using bench::spreadOf;

// Measured starts of each program; measureStartUps adds one more, so eleven are run.
constexpr int startUpRuns = 10;
// A whole game lasts one clock tick past its time, which the last movement tick sees.
constexpr int gameMs = (timeAtStart + 1) * clockTickMs;
// 601 clock ticks of 100 ms are 60100 ms, and at 12 ms a movement tick that makes 5008.3. It stays
// a fraction, so that the share of P1 is not rounded twice.
constexpr double idealTicks = double(gameMs) / movementTickMs;
// Set by the bench for itself when it runs in an X session of its own.
constexpr const char* ownDisplayVariable = "GAME_BENCH_OWN_DISPLAY";

// DISPLAY and the xcb platform are forced, so that each child opens a real X window, while the
// sound driver and the runtime folder give way to values the caller has set. The folder passed in
// must last as long as the children do.
QProcessEnvironment childEnvironment(const QString& display, const QString& runtimeDir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (!environment.contains("SDL_AUDIODRIVER")) environment.insert("SDL_AUDIODRIVER", "dummy");
    if (!environment.contains("XDG_RUNTIME_DIR")) environment.insert("XDG_RUNTIME_DIR", runtimeDir);
    return environment;
}

// The first number of the file, the average over one minute; 0 when it cannot be read.
double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Works on its own copy, so the caller's vector keeps its order.
double median(std::vector<double> v) { return spreadOf(std::move(v)).p50; }

// One value per measured round in each vector, in milliseconds but for the peak in KiB.
// otherGameMs stays empty when no other build is named, and printDetails goes by that.
struct StartUps {
    std::vector<double> gameMs, bareMs, barePeakKiB, textsMs, otherGameMs;
};

// Another build's game_bench, to set its first frame beside this build's in the same run:
// how the module that holds the sound output was judged (bench/README.md).
QString otherGame() { return qEnvironmentVariable("GAME_BENCH_OTHER_GAME"); }

// The game, the bare window and the bare window with the game's texts take turns, after
// one unmeasured start of each warms the caches.
StartUps measureStartUps(const QString& self, const QString& bare,
                         const QProcessEnvironment& environment) {
    StartUps s;
    // Called anew for each child, so that its first-frame time counts from just before its own
    // start and takes in the exec and the loading of libraries.
    const auto since = [] { return QString::number(bench::nowNs()); };
    // Each round starts every program once. Were all the runs of one program done together, a slow
    // change in the machine's load would fall on that program alone and shift the ratios.
    for (int run = 0; run <= startUpRuns; ++run) {
        const Figures game = runChild(self, {"--first-frame", since()}, environment, 20000);
        const Figures window = runChild(bare, {"--window", since()}, environment, 20000);
        const Figures texts = runChild(bare, {"--texts", since()}, environment, 20000);
        const Figures other =
            otherGame().isEmpty()
                ? Figures{}
                : runChild(otherGame(), {"--first-frame", since()}, environment, 20000);
        // Round 0 has filled the caches by now; its figures are dropped for every program alike,
        // which leaves startUpRuns values in each vector.
        if (run == 0) continue;
        // Guarded because the placeholder Figures holds nothing measured, and a pushed value would
        // make printDetails print a comparison.
        if (!otherGame().isEmpty()) s.otherGameMs.push_back(other["firstFrameMs"]);
        s.gameMs.push_back(game["firstFrameMs"]);
        s.bareMs.push_back(window["firstFrameMs"]);
        s.barePeakKiB.push_back(window["peakKiB"]);
        s.textsMs.push_back(texts["firstFrameMs"]);
    }
    return s;
}

// The vector must not be empty, as both ends of the range are dereferenced. The start-up vectors
// hold ten values each, and otherGameMs is checked before it is passed.
void printRange(const char* what, const std::vector<double>& v) {
    const auto [min, max] = std::minmax_element(v.begin(), v.end());
    std::printf("  %-44s median %6.1f ms, range %6.1f to %6.1f ms\n", what, median(v), *min, *max);
}

// The column widths repeat those of the heading in printTable, so the two change together. A
// missed target shows as "NO" in the table and leaves the exit status at 0.
void row(const char* figure, const char* target, const QString& game, const QString& reference,
         bool met) {
    std::printf("%-40s %-16s %-26s %-26s %s\n", figure, target, qPrintable(game),
                qPrintable(reference), met ? "yes" : "NO");
}

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Joins the name with the suffixes of a spread: "interval" reads "interval.p50", "interval.p99"
// and "interval.max".
QString spread(const Figures& f, const std::string& name) {
    return QString("%1 / %2 / %3 ms")
        .arg(fixed(f[name + ".p50"], 2), fixed(f[name + ".p99"], 2), fixed(f[name + ".max"], 2));
}

void printTable(const StartUps& s, const Figures& play, const Figures& timer,
                const Figures& animation) {
    const double ticks = play["game2.ticks"], refTicks = timer["ticks"];
    // Ratios of medians, so that one slow start does not decide them: 250 ms against 200 ms gives
    // 1.25, which still meets P3.
    const double p3 = median(s.gameMs) / median(s.bareMs);
    // Both sides are in KiB, so the unit cancels; the rows below divide by 1024 to show MiB.
    const double p4 = play["peakKiB"] / median(s.barePeakKiB);
    const double p5 = play["cpuShare.racingWithMusic"];
    std::printf("\n%-40s %-16s %-26s %-26s %s\n", "figure", "target", "game", "reference", "met");
    // At 5008.3 ideal ticks a game needs 4984 to reach 0.995, so it may lose about 24. The bare
    // timer's share stands beside it to show what the machine itself allowed.
    row("P1 movement ticks / 5008 (one game)", ">= 0.995",
        QString("%1 (%2 ticks)").arg(fixed(ticks / idealTicks, 4)).arg(ticks),
        QString("%1 (%2 ticks)").arg(fixed(refTicks / idealTicks, 4)).arg(refTicks),
        ticks / idealTicks >= 0.995);
    // Both limits have to hold: the p99 catches frequent lateness, the maximum a single long
    // stall.
    row("P2 tick interval p50 / p99 / max", "p99<=13 max<=18", spread(play, "interval"),
        spread(timer, "interval"), play["interval.p99"] <= 13 && play["interval.max"] <= 18);
    row("P3 exec to first frame, median of 10", "ratio <= 1.25",
        QString("%1 ms (ratio %2)").arg(fixed(median(s.gameMs), 1), fixed(p3, 2)),
        QString("%1 ms").arg(fixed(median(s.bareMs), 1)), p3 <= 1.25);
    row("P4 in-process session; see player_bench", "ratio <= 2.5",
        QString("%1 MiB (ratio %2)").arg(fixed(play["peakKiB"] / 1024, 1), fixed(p4, 2)),
        QString("%1 MiB").arg(fixed(median(s.barePeakKiB) / 1024, 1)), p4 <= 2.5);
    // The two references are there for comparison; the target is an absolute share of one core,
    // 0.03 being 30 ms of CPU a second.
    row("P5 in-process session; see player_bench", "<= 0.03", fixed(p5, 4),
        QString("%1 timer, %2 moving")
            .arg(fixed(timer["cpuShare"], 4), fixed(animation["cpuShare"], 4)),
        p5 <= 0.03);
    row("P6 key to frame p50 / p99 / max", "p99 <= 24", spread(play, "keyToFrame"), "-",
        play["keyToFrame.p99"] <= 24);
}

// Figures without a target, which help explain a row of the table that missed its own.
void printDetails(const StartUps& s, const Figures& play, const Figures& timer,
                  const Figures& animation) {
    std::printf("\nDetails\n");
    printRange("P3 game, exec to first frame of Form1", s.gameMs);
    printRange("P3 bare window, exec to first frame", s.bareMs);
    printRange("P3 bare window with the game's texts", s.textsMs);
    if (!s.otherGameMs.empty()) {
        printRange("P3 the other build's game (below)", s.otherGameMs);
        std::printf("    %s; this build's game to it: ratio %.2f\n", qPrintable(otherGame()),
                    median(s.gameMs) / median(s.otherGameMs));
    }
    // Shows how much of the game's start-up goes to its texts alone, as the two bare windows
    // differ in nothing else.
    std::printf("  P3 the bare window with the game's texts to the bare window: ratio %.2f\n",
                median(s.textsMs) / median(s.bareMs));
    std::printf("  P4 peak at How to Play, the music played 50 s: %.1f MiB\n",
                play["peakKiB.withMusic"] / 1024);
    std::printf("  P2 the longest interval within 100 ms of each moment:\n");
    // The moments and their number come from the session's own output, so a new one appears here
    // without a change.
    for (const auto& [moment, value] : play.startingWith("intervalAround."))
        std::printf("    %-34s %6.2f ms\n", moment.c_str(), value);
    std::printf("  P2 intervals counted: game %.0f (both games), bare timer %.0f\n",
                play["interval.count"], timer["interval.count"]);
    std::printf("  P5 references beside the game: the bare timer, and a bare window moving a\n");
    std::printf("     circle of the ship's size each tick (intervals %s)\n",
                qPrintable(spread(animation, "interval")));
    std::printf("  P5 the whole game, How to Play and the silence after it included: %.4f\n",
                play["cpuShare.game2"]);
    std::printf("  P5 racing with music, by thread:\n");
    // The names are those of threadSharesBetween, so threads with one name share a line and those
    // that ended stand under "(ended)".
    for (const auto& [thread, share] : play.startingWith("threadShare.racingWithMusic."))
        std::printf("    %-34s %.4f\n", thread.c_str(), share);
    std::printf("  P6 keys that changed a speed: %.0f shown, %.0f after which the ship stood\n",
                play["keyToFrame.count"], play["keyToFrame.notShown"]);
    std::printf("  frames painted in games: %.0f, %.0f device pixels each on average\n",
                play["frames"], play["framePixels.mean"]);
    std::printf("  game 2: %.1f s, %.0f laps, %.0f Arrs\n", play["game2.seconds"], play["laps"],
                play["ars"]);
}

int runBench(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The reference program is looked for in the bench's own folder, so both have to be built into
    // the same place.
    const QString bare = QDir(QCoreApplication::applicationDirPath()).filePath("bare_reference");
    const QString display = qEnvironmentVariable("DISPLAY");
    // Removed by its destructor, so it has to outlive every child started with this environment.
    QTemporaryDir runtimeDir;
    const QProcessEnvironment environment = childEnvironment(display, runtimeDir.path());
    std::printf(
        "game_bench: %d cores, load average %.2f, display %s (%s), SDL_AUDIODRIVER=%s\n",
        QThread::idealThreadCount(), loadAverage(), qPrintable(display),
        qEnvironmentVariableIsSet(ownDisplayVariable) ? "own Xvfb + openbox" : "from DISPLAY",
        qPrintable(environment.value("SDL_AUDIODRIVER")));

    std::printf("start-ups: %d each of the game, the bare window and the one with texts...\n",
                startUpRuns + 1);
    // Into a pipe or a file stdout is buffered in full; without the flush the line would appear
    // after the long wait it announces.
    std::fflush(stdout);
    const StartUps startUps = measureStartUps(self, bare, environment);

    std::printf("one session: a short game, then a whole one of %d ms beside the bare timer\n",
                gameMs);
    std::fflush(stdout);
    auto play = startChild(self, {"--play"}, environment);
    QByteArray playOutput;
    // The references start at the mark of the second game, so that they run beside the whole game
    // and not beside the short one before it. What is read while waiting stays in playOutput and
    // goes to finishChild with the rest.
    if (!waitForLine(*play, playOutput, "@started", 30000)) {
        std::fprintf(stderr, "game_bench: the session did not start its second game\n");
        return 1;
    }
    auto timer = startChild(bare, {"--timer", QString::number(gameMs)}, environment);
    auto animation = startChild(bare, {"--animate", QString::number(gameMs)}, environment);
    // The game's 60.1 s and 30 s to spare. The animation started right after the timer and runs as
    // long, so 30 s more are enough for it; the session still has its name prompt and high scores
    // to come.
    const Figures timerFigures = finishChild(*timer, {}, gameMs + 30000);
    const Figures animationFigures = finishChild(*animation, {}, 30000);
    const Figures playFigures = finishChild(*play, playOutput, 60000);
    // A session that ended without its figures reads as NaN here. It is caught before the table,
    // where NaN fails every comparison and would look like missed targets.
    if (std::isnan(playFigures["game2.ticks"])) {
        std::fprintf(stderr, "game_bench: the session printed no figures\n");
        return 1;
    }
    printTable(startUps, playFigures, timerFigures, animationFigures);
    printDetails(startUps, playFigures, timerFigures, animationFigures);
    return 0;
}

// The same bench in tests/support/x-display.sh's X session, which ends with it.
int runInOwnXSession() {
    // The link gives an absolute path, which holds whatever folder the script runs in.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    setenv(ownDisplayVariable, "1", 1);
    // Replaces this process, so the lines after it run when the exec has failed. The bench started
    // inside the session finds DISPLAY set, and main goes on to runBench.
    execl(BRELMOOR_X_SESSION, BRELMOOR_X_SESSION, self.c_str(), nullptr);
    std::fprintf(stderr, "game_bench: cannot run %s: %s\n", BRELMOOR_X_SESSION, strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The forms the bench uses for its children come first and match on the exact number of
    // arguments; they never reach the choice of display below.
    if (argc == 3 && std::strcmp(argv[1], "--first-frame") == 0)
        return firstFrameProbe(argc, argv, std::atoll(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--play") == 0) return playSession(argc, argv);
    if (argc == 1 && qEnvironmentVariableIsEmpty("DISPLAY")) return runInOwnXSession();
    if (argc == 1) return runBench(argc, argv);
    // 2 tells a wrong call from a bench that failed, which returns 1.
    std::fprintf(stderr, "usage: game_bench [--first-frame SINCE_NS | --play]\n");
    return 2;
}
