// SPDX-License-Identifier: MIT
#include "ui/CoursePainter.h"

#include "race/CourseLayout.h"
#include "ui/Twips.h"

#include <QPainter>

namespace {

const QColor tableColour(64, 0, 0);
const QColor checkpointColour(255, 0, 0);
const QColor shipColour(0, 0, 255);
// The course is white whatever the desktop's theme, so its lines and outlines keep the
// black they have on a light desktop; the theme's text colour may be as light as the course.
const QColor ink(0, 0, 0);

void drawLine(QPainter& painter, const CourseLayout::Line& line, const QColor& colour, int width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Half a pixel in, so a one-pixel line covers exactly one row of pixels.
    const QPointF half(0.5, 0.5);
    painter.drawLine(twipsPoint(line.x1, line.y1) + half, twipsPoint(line.x2, line.y2) + half);
}

}  // namespace

void paintCourse(QPainter& painter) {
    using namespace CourseLayout;

    const QRect table = twipsRect(tableLeft, tableTop, tableWidth, tableHeight);
    painter.fillRect(table, tableColour);
    painter.setPen(QPen(ink, 1));
    painter.drawRect(QRectF(table).adjusted(0.5, 0.5, -0.5, -0.5));

    drawLine(painter, Line1, ink, 2);
    drawLine(painter, Line2, checkpointColour, 1);
    drawLine(painter, Line3, checkpointColour, 1);
    drawLine(painter, Line4, checkpointColour, 1);
    drawLine(painter, Line5, ink, 1);
    drawLine(painter, Line6, ink, 1);
    drawLine(painter, Line7, ink, 1);
    drawLine(painter, Line8, ink, 1);
}

QRectF shipBox(float shipLeft, float shipTop) {
    return twipsRectF(shipLeft, shipTop, CourseLayout::shipWidth, CourseLayout::shipHeight);
}

void paintShip(QPainter& painter, const QRectF& box) {
    const qreal diameter = qMin(box.width(), box.height());
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(box.center());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(shipColour);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

QRect shipDirtyRect(const QRectF& box) { return box.toAlignedRect().adjusted(-1, -1, 1, 1); }
