// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

class QLabel;
class QPushButton;
class QWidget;

// A fixed tool window of the designed client size, with a close box only and
// no taskbar entry. The close box destroys it; its OK button only hides it.
void makeToolWindow(QWidget* window, const char* caption, QSize client);

// Off the taskbar of an X11 desktop at every showing; a dialog needs it as a tool window does.
void keepOffTaskbar(QWidget* window);

// Held at a client area of `size`, as the main window is, so that no window manager offers to
// maximize or widen it, and restored when a compositor maximizes it all the same.
void holdFixedSize(QWidget* window, QSize size);

// Shape1, the light grey panel behind the labels of the About and How to Play windows.
// Its grey is fixed, so its frame is black whatever the desktop's theme.
void addGreyPanel(QWidget* window, QRect geometry);

// Command1, "OK": the window's one control that takes the focus, pressed by
// Space or Enter while it has it.
QPushButton* addOkButton(QWidget* window, QRect geometry);

// A transparent, plain-text label in the window's font, wrapping at its width, and smaller
// only where that font would not show the text whole. Its text has the theme's colour.
QLabel* addLabel(QWidget* window, const char* name, const QString& text, QRect geometry);

// The same label on the grey panel: its text stays black, as the theme's text colour may be
// as light as the grey.
QLabel* addPanelLabel(QWidget* window, const char* name, const QString& text, QRect geometry);
