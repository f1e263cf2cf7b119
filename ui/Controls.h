// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

class QLabel;
class QString;
class QWidget;

// A plain-text label named as in the design (tests and screen readers see the name),
// wrapping at its width from its box's top left. Its font is the caller's.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);

// Shows a window in front of the others, with the keyboard focus, hidden or not.
void showInFront(QWidget* window);
