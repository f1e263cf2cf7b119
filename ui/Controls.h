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

// The size rule of a fixed window, run at each of its resizes: back to its client area of
// `size` and its contents margins (where it draws its own title bar), or, where its
// compositor maximized it all the same, restored first.
void holdSize(QWidget* window, QSize size);

// Lets a fixed window's size go when it is maximized all the same, as a Wayland compositor may
// do by its own shortcut or menu, so that it can take the compositor's configure.
void letGoOfSizeWhenMaximized(QWidget* window);
