// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "ui/FirstPaint.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QIcon>

// Each tick repaints the ship's few pixels. Through X shared memory, Qt waits for the
// server to finish reading the last frame before it paints over it, a round trip every
// tick; sent with the request, the pixels cost less than that wait.
void Program::setUpWindowSystem() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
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
    sound_ = std::make_unique<Sound>(SoundSettings{}, Sound::Opening::OnRequest);
    form_ = std::make_unique<Form1>(sound_->makeMusicPlayer(), sound_->makeEffectPlayer());
    afterFirstPaint(*form_, [this] { sound_->open(); });
    form_->show();
}

bool Program::closeSound() { return sound_->closeWithin(std::chrono::milliseconds(100)); }
