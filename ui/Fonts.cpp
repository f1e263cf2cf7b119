// SPDX-License-Identifier: MIT
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>

namespace {

// Wrapping never splits a word, so a word wider than the box would be cut at its edge.
bool fits(const QFont& font, const QString& text, QSize box, QSize shown) {
    const QFontMetrics metrics(font);
    const QRect area(QPoint(0, 0), box);
    if (!QRect(QPoint(0, 0), shown).contains(metrics.boundingRect(area, Qt::TextWordWrap, text)))
        return false;
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > shown.width()) return false;
    return true;
}

}  // namespace

QFont designFont(int points) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arimo", "Arial"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize((points * 96 + 36) / 72);
    return font;
}

QFont fittingFont(int points, const QStringList& texts, QSize box, QSize shown) {
    if (shown.isEmpty()) shown = box;
    QFont font = designFont(points);
    auto allFit = [&] {
        return std::all_of(texts.begin(), texts.end(),
                           [&](const QString& text) { return fits(font, text, box, shown); });
    };
    while (font.pixelSize() > 1 && !allFit()) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Qt's font database may be used from any thread; the window's first text waits for it.
void loadFontsInBackground() {
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
