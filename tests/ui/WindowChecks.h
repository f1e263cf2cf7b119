// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QRegularExpression>
#include <QString>

// The course's own colours, the same on every desktop.
namespace CourseColours {
inline const QColor white(255, 255, 255), tableRed(64, 0, 0), lineRed(255, 0, 0), blue(0, 0, 255),
    ink(0, 0, 0);
}

// Rec. 709 luminance, 0 to 255.
inline int luminance(const QColor& c) {
    return qRound(0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue());
}

// A picture of a window, read at points and areas given in device-independent pixels.
struct Pixels {
    QImage image;
    qreal scale;  // device pixels per designed pixel

    explicit Pixels(const QImage& grabbed) : image(grabbed), scale(grabbed.devicePixelRatio()) {}
    Pixels(const QImage& screenshot, qreal scale) : image(screenshot), scale(scale) {}

    QColor at(qreal x, qreal y) const { return image.pixelColor(int(x * scale), int(y * scale)); }

    template <typename Test>
    int countWhere(const QRect& area, Test test) const {
        int n = 0;
        for (int y = int(area.top() * scale); y < int((area.bottom() + 1) * scale); ++y)
            for (int x = int(area.left() * scale); x < int((area.right() + 1) * scale); ++x)
                n += test(image.pixelColor(x, y));
        return n;
    }
    int count(const QRect& area, const QColor& colour) const {
        return countWhere(area, [&](const QColor& c) { return c == colour; });
    }
    // Pixels dark enough to read on a light ground.
    int countDark(const QRect& area) const {
        return countWhere(area, [](const QColor& c) { return luminance(c) < 100; });
    }
};

// Why `text`, wrapped at its spaces in `box` in `font`, does not show whole within `shown`;
// empty if it does. Wrapping never splits a word, so each word must fit the width too.
inline QString textFitFault(const QFont& font, const QString& text, const QRect& box,
                            const QRect& shown) {
    const QFontMetrics metrics(font);
    const QRect needed = metrics.boundingRect(box, Qt::TextWordWrap, text);
    if (!shown.contains(needed))
        return QString("\"%1\" needs %2x%3 at %4,%5 in %6x%7 at %8,%9")
            .arg(text.left(40))
            .arg(needed.width())
            .arg(needed.height())
            .arg(needed.x())
            .arg(needed.y())
            .arg(shown.width())
            .arg(shown.height())
            .arg(shown.x())
            .arg(shown.y());
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > shown.width())
            return QString("\"%1\" is wider than %2").arg(word).arg(shown.width());
    return {};
}

inline QString textFitFault(const QFont& font, const QString& text, const QRect& box) {
    return textFitFault(font, text, box, box);
}

// The designed size, or the largest smaller size that fits: one pixel more would not.
inline QString sizeFault(QFont font, int designedPixels, const QString& text, const QRect& box,
                         const QRect& shown) {
    if (font.pixelSize() > designedPixels) return QString("larger than designed");
    if (font.pixelSize() == designedPixels) return {};
    font.setPixelSize(font.pixelSize() + 1);
    if (textFitFault(font, text, box, shown).isEmpty())
        return QString("\"%1\" shrank to %2 px though it fits at one more")
            .arg(text.left(40))
            .arg(font.pixelSize() - 1);
    return {};
}

// A dark desktop theme's colours, much as GTK's Adwaita dark gives them to Qt.
inline QPalette darkPalette() {
    QPalette p;
    const QColor ground(53, 53, 53), text(238, 238, 236), field(45, 45, 45);
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        p.setColor(role, ground);
    p.setColor(QPalette::Base, field);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, text);
    return p;
}
