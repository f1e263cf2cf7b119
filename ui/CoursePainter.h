// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QRectF>

class QPainter;

// Draws the course as designed, back to front: the table, then the lines.
void paintCourse(QPainter& painter);

// The ship's box in pixels, from its top-left corner in twips.
QRectF shipBox(float shipLeft, float shipTop);

// The ship is a circle as wide as its box is high, centred in the box.
void paintShip(QPainter& painter, const QRectF& box);

// The pixels a painted ship may touch, outline and smoothing included.
QRect shipDirtyRect(const QRectF& box);
