// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt would print several lines and abort with a core dump;
// the player gets one line and exit status 1 instead.
[[noreturn]] void noDisplay() {
    std::fprintf(
        stderr,
        "brelmoor: no display to open a window on (DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\")\n",
        qgetenv("DISPLAY").constData(), qgetenv("WAYLAND_DISPLAY").constData());
    std::_Exit(1);
}

// While the platform starts, its warnings come before its fatal error and
// would only repeat it.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) noDisplay();
    if (QByteArray(context.category).startsWith("qt.qpa")) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool displayNamed() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!displayNamed()) noDisplay();
    Program::setUpWindowSystem();
    QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);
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
