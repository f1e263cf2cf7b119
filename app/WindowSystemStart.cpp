// SPDX-License-Identifier: MIT
#include "app/WindowSystemStart.h"

#include "app/PlatformChoice.h"
#include "text/Quoted.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The needs hold on every sound path: measured with a window on X11 and the sound on SDL's
// dummy device, through a PulseAudio server, and through PipeWire, by its PulseAudio service
// and by SDL's own PipeWire driver. Each is what the most costly path takes, with room.
//
// Open files: with 8, GLib traps at its first wake-up pipe; from 9 to 17 the window opens,
// but without its input context plugin, the sound server or the SoundFont. A game holds 10
// on the dummy device, 18 through PulseAudio or PipeWire's PulseAudio service, and 43
// through SDL's PipeWire driver, which with 32 cannot connect its stream.
constexpr rlim_t filesNeeded = 48;

// Threads: the program's own, X11's event reader, D-Bus's connection, Qt's thread pool, the
// sound's worker and SDL's (6 during a game on the dummy device); PulseAudio's client adds
// its main loop (7), SDL's PipeWire driver its own loops (10; with 8 it cannot make its
// stream).
constexpr std::size_t threadsNeeded = 10;

// Address space, with `ulimit -v`, and malloc kept to one arena under it (checkAddressSpace):
// from 225 MiB on the game played with sound on the dummy device and through SDL's PipeWire
// driver, from 288 MiB through PipeWire's PulseAudio service. PulseAudio's own server, run as
// the player (as on a desktop), shares its pools with the client, which maps them beside its
// own: up to 664 MiB the client could not map them, saying so on stderr itself, and from
// 693 MiB on the game played with sound. The need is set with room above that.
constexpr rlim_t addressSpaceNeededMiB = 768;

// Qt's own options that name a display, -display and -platform (also spelt with two
// dashes), with their values, as the no-display line names them.
std::string displayOptions(int argc, char* argv[]) {
    std::string given;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        for (const char* option : {"-display", "-platform"}) {
            if (argument != option && argument != QByteArray("-") + option) continue;
            given += std::string(option) + " " + (i + 1 < argc ? quoted(argv[i + 1]) : "") + ", ";
        }
    }
    return given;
}

// The display the player asked for: the options, then the environment.
std::string displayAsked(int argc, char* argv[]) {
    std::string asked = displayOptions(argc, argv) +
                        "DISPLAY=" + quoted(qgetenv("DISPLAY").toStdString()) +
                        ", WAYLAND_DISPLAY=" + quoted(qgetenv("WAYLAND_DISPLAY").toStdString());
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        asked += ", QT_QPA_PLATFORM=" + quoted(qgetenv("QT_QPA_PLATFORM").toStdString());
    return asked;
}

bool displayNamed(int argc, char* argv[]) {
    return !displayOptions(argc, argv).empty() || qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// After its one line the game leaves at once: exit handlers have nothing to do for the
// player, and the sanitizer builds' leak check at exit needs a thread of its own, which a
// limit on processes refuses with lines of its own.
[[noreturn]] void exitAfterLine() {
    std::fflush(nullptr);
    std::_Exit(1);
}

[[noreturn]] void noDisplay(const std::string& asked) {
    std::fprintf(stderr, "brelmoor: no display to open a window on (%s)\n", asked.c_str());
    exitAfterLine();
}

// While the platform starts, everything written to stderr is held in memory: Qt's platform
// plugins, and the Wayland library below them, print their failures there directly, before
// Qt's fatal error, which makes them only repeat our one line. Held in memory rather than a
// file, so a full or read-only /tmp loses nothing. Started, the window system's lines go on
// to stderr.
class HeldStartupOutput {
public:
    explicit HeldStartupOutput(std::string displayAsked) : displayAsked_(std::move(displayAsked)) {
        std::fflush(stderr);
        held_ = memfd_create("brelmoor-startup-output", MFD_CLOEXEC);
        if (held_ >= 0) {
            stderr_ = dup(STDERR_FILENO);
            dup2(held_, STDERR_FILENO);
        }
        holding_ = this;
        defaultMessages_ = qInstallMessageHandler(startupMessages);
    }

    ~HeldStartupOutput() {
        qInstallMessageHandler(defaultMessages_);
        holding_ = nullptr;
        restore();
        if (held_ < 0) return;
        lseek(held_, 0, SEEK_SET);
        char buffer[4096];
        for (ssize_t n; (n = read(held_, buffer, sizeof buffer)) > 0;)
            if (write(STDERR_FILENO, buffer, size_t(n)) != n) break;
        close(held_);
    }

    HeldStartupOutput(const HeldStartupOutput&) = delete;
    HeldStartupOutput& operator=(const HeldStartupOutput&) = delete;

private:
    void restore() {
        if (stderr_ < 0) return;
        std::fflush(stderr);
        dup2(stderr_, STDERR_FILENO);
        close(stderr_);
        stderr_ = -1;
    }

    // Qt's message handler is a bare function, so it reaches the output held while the
    // application object is made through this one pointer, set only meanwhile.
    static void startupMessages(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
        if (type == QtFatalMsg) {
            // What the window system said only repeats the one line.
            holding_->restore();
            noDisplay(holding_->displayAsked_);
        }
        // The platform's warnings come before its fatal error and would only repeat it.
        if (QByteArray(context.category).startsWith("qt.qpa")) return;
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }

    static inline HeldStartupOutput* holding_ = nullptr;
    const std::string displayAsked_;
    QtMessageHandler defaultMessages_ = nullptr;
    int held_ = -1;
    int stderr_ = -1;
};

// The soft limit of a resource, raised to its hard one where it is lower, as many programs
// do; without a limit to read, no limit.
rlim_t softLimitRaisedToHard(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) return RLIM_INFINITY;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(resource, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur;
}

}  // namespace

void raiseFileLimit() {
    const rlim_t files = softLimitRaisedToHard(RLIMIT_NOFILE);
    if (files >= filesNeeded) return;
    std::fprintf(stderr,
                 "brelmoor: only %llu files may be open at once (ulimit -n), and the game needs "
                 "%llu\n",
                 static_cast<unsigned long long>(files),
                 static_cast<unsigned long long>(filesNeeded));
    exitAfterLine();
}

void checkAddressSpace() {
    const rlim_t space = softLimitRaisedToHard(RLIMIT_AS);
    if (space == RLIM_INFINITY) return;
    // Each thread's first allocation gives it an arena of its own, which reserves 64 MiB up
    // front; under the limit those reservations, taken in whichever order the threads come,
    // left the sound server's client no room for its pool: through PulseAudio even 683 MiB
    // were too few. One arena for all keeps the need what the game uses.
    mallopt(M_ARENA_MAX, 1);
    if (space >= addressSpaceNeededMiB << 20) return;
    std::fprintf(stderr,
                 "brelmoor: only %llu MiB of address space may be used (ulimit -v), and the game "
                 "needs %llu\n",
                 static_cast<unsigned long long>(space >> 20),
                 static_cast<unsigned long long>(addressSpaceNeededMiB));
    exitAfterLine();
}

void checkThreadRoom() {
    const rlim_t processes = softLimitRaisedToHard(RLIMIT_NPROC);
    std::mutex mutex;
    std::condition_variable ended;
    bool end = false;
    std::vector<std::thread> probes;
    try {
        while (probes.size() + 1 < threadsNeeded)
            probes.emplace_back([&] {
                std::unique_lock lock(mutex);
                ended.wait(lock, [&] { return end; });
            });
    } catch (const std::system_error&) {
    }
    {
        const std::lock_guard lock(mutex);
        end = true;
    }
    ended.notify_all();
    const std::size_t started = probes.size() + 1;
    for (std::thread& probe : probes) probe.join();
    if (started >= threadsNeeded) return;
    // The limit counts every process and thread of the user, not the game's alone, so the
    // line names the limit and what the game could not do under it, not a count of threads.
    if (processes != RLIM_INFINITY) {
        std::fprintf(stderr,
                     "brelmoor: ulimit -u allows %llu processes of this user, and under it the "
                     "game could not start the %zu threads it needs\n",
                     static_cast<unsigned long long>(processes), threadsNeeded);
    } else {
        std::fprintf(stderr,
                     "brelmoor: the system let the game start only %zu of the %zu "
                     "threads it needs\n",
                     started, threadsNeeded);
    }
    exitAfterLine();
}

std::unique_ptr<QApplication> startWindowSystem(int& argc, char* argv[]) {
    std::string asked = displayAsked(argc, argv);
    if (!displayNamed(argc, argv)) noDisplay(asked);
    // After the line is worded, so that it names what the player asked for, not our choice.
    choosePlatform(argc, argv);
    HeldStartupOutput held(std::move(asked));
    return std::make_unique<QApplication>(argc, argv);
}
