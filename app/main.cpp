// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"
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
    Program::setUpWindowSystem();
    QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);
    if (refuseOtherArguments(argc, argv)) return 2;
    Program program;
    return app.exec();
}
