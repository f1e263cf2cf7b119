// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "ui/FirstPaint.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QIcon>

// Each tick repaints the ship's few pixels. Through X shared memory, Qt waits for the
// server to finish reading the last frame before it paints over it, a round trip every
// tick; sent with the request, the pixels cost less than that wait.
//
// The sound server's client libraries, PulseAudio's and PipeWire's, take the stream's icon
// from the environment, and PulseAudio's its role; SDL gives them the name. They are set here,
// before any thread starts.
void Program::setUpWindowSystem() {
    const auto setDefault = [](const char* name, const char* value) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, value);
    };
    setDefault("QT_XCB_NO_MITSHM", "1");
    setDefault("PULSE_PROP_application.icon_name", BRELMOOR_APP_ID);
    setDefault("PULSE_PROP_media.role", "game");
    setDefault("PIPEWIRE_PROPS", "{ application.icon_name = " BRELMOOR_APP_ID " }");
}

Program::Program() {
    QApplication::setApplicationName("Brelmoor");
    QApplication::setApplicationVersion(BRELMOOR_VERSION);
    QGuiApplication::setDesktopFileName(BRELMOOR_APP_ID);
    QIcon icon;
    for (const char* size : {"48", "256"})
        icon.addFile(QString(":/icons/" BRELMOOR_APP_ID "-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    loadFontsInBackground();
    // The sound opens once the window has been painted: its libraries and SoundFont load
    // on its own thread, but beside the window's start they would hold it up, as the
    // threads Qt starts for the first window wait for the system's dynamic loader.
    sound_ = std::make_unique<Sound>();
    form_ = std::make_unique<Form1>(sound_->makeMusicPlayer(), sound_->makeEffectPlayer());
    afterFirstPaint(*form_, [this] { sound_->open(); });
    form_->show();
}

bool Program::closeSound() { return sound_->closeWithin(std::chrono::milliseconds(100)); }
