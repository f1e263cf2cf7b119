// SPDX-License-Identifier: MIT
#include "ui/Fonts.h"

#include <QStringList>

QFont designFont(int points) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arimo", "Arial"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize((points * 96 + 36) / 72);
    return font;
}
