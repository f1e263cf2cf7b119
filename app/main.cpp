// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"
#include "app/PlatformChoice.h"
#include "app/Program.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// While the platform starts, everything written to stderr goes to a file of its own: Qt's
// platform plugins, and the Wayland library below them, print their failures there
// directly, before Qt's fatal error. Started, the window system's lines go on to stderr.
class HeldStartupOutput {
public:
    HeldStartupOutput() {
        std::fflush(stderr);
        held_ = std::tmpfile();
        if (held_) {
            stderr_ = dup(STDERR_FILENO);
            dup2(fileno(held_), STDERR_FILENO);
        }
    }

    // Without a window system to start, what it said only repeats our one line.
    void drop() { restore(); }

    void passOn() {
        restore();
        if (!held_) return;
        std::rewind(held_);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, held_)) > 0;)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(held_);
        held_ = nullptr;
    }

private:
    void restore() {
        if (stderr_ < 0) return;
        std::fflush(stderr);
        dup2(stderr_, STDERR_FILENO);
        close(stderr_);
        stderr_ = -1;
    }

    std::FILE* held_ = nullptr;
    int stderr_ = -1;
};

HeldStartupOutput* startupOutput = nullptr;

// Without a display Qt would print several lines and abort with a core dump;
// the player gets one line and exit status 1 instead.
[[noreturn]] void noDisplay() {
    if (startupOutput) startupOutput->drop();
    QByteArray tried = "DISPLAY=\"" + qgetenv("DISPLAY") + "\", WAYLAND_DISPLAY=\"" +
                       qgetenv("WAYLAND_DISPLAY") + "\"";
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        tried += ", QT_QPA_PLATFORM=\"" + qgetenv("QT_QPA_PLATFORM") + "\"";
    std::fprintf(stderr, "brelmoor: no display to open a window on (%s)\n", tried.constData());
    std::_Exit(1);
}

// While the platform starts, its warnings come before its fatal error and
// would only repeat it.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) noDisplay();
    if (QByteArray(context.category).startsWith("qt.qpa")) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Qt's own options -platform and -display (also spelt with two dashes) name one too.
bool displayNamed(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        for (const char* option : {"-platform", "-display"})
            if (argument == option || argument == QByteArray("-") + option) return true;
    }
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (answerHelpOrVersion(argc, argv)) return 0;
    if (!displayNamed(argc, argv)) noDisplay();
    choosePlatform(argc, argv);
    Program::setUpWindowSystem();
    HeldStartupOutput heldOutput;
    startupOutput = &heldOutput;
    QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);
    startupOutput = nullptr;
    heldOutput.passOn();
    if (refuseOtherArguments(argc, argv)) return 2;
    Program program;
    const int status = app.exec();
    // Exit never waits on sound. A sound thread stuck in a system call may hold locks that
    // the exit handlers of its libraries need, so the program then leaves without them.
    if (!program.closeSound()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
