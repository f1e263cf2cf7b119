// SPDX-License-Identifier: MIT
#include "PlayerSession.h"

#include "Measures.h"

#include <QProcess>

#include <cstdio>
#include <thread>

using bench::nowNs;
using namespace std::chrono_literals;

void sleepFor(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }
void sleepUntil(int64_t ns) {
    const int64_t left = ns - nowNs();
    if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

QString xdotool(const QStringList& arguments, int timeoutMs) {
    QProcess tool;
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).split('\n').value(0).trimmed();
}

bool activate(const QString& titlePattern, int timeoutMs) {
    const QString window =
        xdotool({"search", "--sync", "--onlyvisible", "--name", titlePattern}, timeoutMs);
    if (window.isEmpty()) return false;
    xdotool({"windowactivate", "--sync", window}, 5000);
    return true;
}

// Races one game along the walls at a speed of 40 from its F2 to its time-out: four
// presses of an arrow turn the ship and brake the last leg's speed to nothing, a wall
// stops it, and Space at each corner cries at the checkpoint the leg passed.
Game playGame(XKeys& keys, pid_t game, pid_t circle, pid_t server) {
    Game g;
    // Speeds carry over from the last game; any key that is not an arrow brakes them all.
    for (int i = 0; i < 8; ++i) {
        keys.press("b");
        sleepFor(33ms);
    }
    g.start = keys.press("F2");
    if (!g.start) return g;
    const int64_t start = serverStampNs(*g.start);
    bool measuring = false, measured = false;
    const auto sampleAll = [&](ProcessSample& ofGame, ProcessSample& ofCircle,
                               ProcessSample& ofServer) {
        ofGame = sampleProcess(game);
        ofCircle = sampleProcess(circle);
        if (server > 0) ofServer = sampleProcess(server);
    };
    const auto watch = [&] {
        if (!measuring && nowNs() >= start + racingFromNs) {
            sampleAll(g.gameFrom, g.circleFrom, g.serverFrom);
            measuring = true;
        } else if (measuring && !measured && nowNs() >= start + racingToNs) {
            sampleAll(g.gameTo, g.circleTo, g.serverTo);
            measured = true;
        }
    };
    // Each leg at 40 twips a tick of 12 ms, with room for late ticks.
    const struct {
        const char* arrow;
        int ms;
    } legs[] = {{"Down", 1050}, {"Right", 850}, {"Up", 1050}, {"Left", 850}};
    constexpr int marginMs = 300;
    for (int leg = 0; nowNs() < start + gameNs; leg = (leg + 1) % 4) {
        for (int i = 0; i < 4; ++i) {
            keys.press(legs[leg].arrow);
            sleepFor(33ms);
        }
        const int64_t corner = nowNs() + int64_t(legs[leg].ms + marginMs) * 1'000'000;
        while (nowNs() < corner && nowNs() < start + gameNs) {
            watch();
            sleepFor(20ms);
        }
        if (nowNs() >= start + gameNs) break;
        if (const auto space = keys.press("space")) g.spaces.push_back(*space);
        watch();
    }
    watch();
    return g;
}

// The titles of the windows on the screen, to tell what went wrong.
QString visibleWindows() {
    QProcess tool;
    tool.start("sh", {"-c",
                      "for w in $(xdotool search --onlyvisible --name .); do "
                      "xdotool getwindowname $w; done"});
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).replace('\n', "; ");
}

// The name prompt at the time-out, and the high-score window's OK after it, which gives
// the keyboard back to the main window. Each is looked for until it has gone, as a busy
// machine may open them late or take a key before the window has the focus.
bool answerPrompt(XKeys& keys, int game) {
    const int64_t deadline = nowNs() + 45'000'000'000;
    bool named = false, scoresSeen = false;
    while (nowNs() < deadline) {
        const QString prompt =
            xdotool({"search", "--onlyvisible", "--name", "^Enter your Name$"}, 5000);
        if (!prompt.isEmpty()) {
            xdotool({"windowactivate", "--sync", prompt}, 5000);
            for (const char* key : {"b", "e", "n", "c", "h", "Return"}) keys.press(key);
            named = true;
        } else if (named) {
            const QString scores = xdotool(
                {"search", "--onlyvisible", "--name", "^Brelmoor High Score list\\.$"}, 5000);
            if (scores.isEmpty() && scoresSeen) return true;
            if (!scores.isEmpty()) {
                scoresSeen = true;
                xdotool({"windowactivate", "--sync", scores}, 5000);
                keys.press("Return");
            }
        }
        sleepFor(300ms);
    }
    std::fprintf(stderr, "player_bench: %s after game %d; windows: %s\n",
                 named ? "the high-score window stayed" : "no name prompt", game,
                 qPrintable(visibleWindows()));
    return false;
}
