// SPDX-License-Identifier: MIT
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <QThreadPool>

QFont designFont(int points) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arimo", "Arial"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize((points * 96 + 36) / 72);
    return font;
}

// Qt's font database may be used from any thread; the window's first text waits for it.
void loadFontsInBackground() {
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
