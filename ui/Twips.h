// SPDX-License-Identifier: MIT
#pragma once

#include "race/CourseLayout.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

// The game is laid out in twips at 96 dpi: 15 twips make one device-independent
// pixel, and Qt's high-DPI scaling takes it from there to the screen.
inline constexpr int twipsPerPixel = 15;

// Every control of the windows sits on whole pixels.
inline constexpr QRect twipsRect(int left, int top, int width, int height) {
    return {left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel,
            height / twipsPerPixel};
}

// The ship moves in steps of 10 twips, so its box lands between pixels.
inline QRectF twipsRectF(qreal left, qreal top, qreal width, qreal height) {
    return {left / twipsPerPixel, top / twipsPerPixel, width / twipsPerPixel,
            height / twipsPerPixel};
}

inline QPointF twipsPoint(int x, int y) {
    return {qreal(x) / twipsPerPixel, qreal(y) / twipsPerPixel};
}
