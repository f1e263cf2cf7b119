// SPDX-License-Identifier: MIT
#include "sound/MixerAudio.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt would print several lines and abort with a core dump;
// the player gets one line and exit status 1 instead.
[[noreturn]] void noDisplay() {
    std::fprintf(stderr,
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
    QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);
    QApplication::setApplicationName("Brelmoor");
    QApplication::setApplicationVersion("1.0");
    QGuiApplication::setDesktopFileName(BRELMOOR_APP_ID);
    QIcon icon;
    for (const char* size : {"48", "256"})
        icon.addFile(QString(":/icons/" BRELMOOR_APP_ID "-%1.png").arg(size));
    QApplication::setWindowIcon(icon);

    // The audio outlives the players it makes, which the window owns.
    MixerAudio audio;
    Form1 form(audio.makeMusicPlayer(), audio.makeEffectPlayer());
    form.show();
    return app.exec();
}
