// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// The buttons of a window's title bar; no window of the game offers to maximize.
enum class TitleButtons { close, minimizeAndClose };

// Where Qt would draw a title bar of its own (natively on a Wayland compositor that draws
// none), the window is frameless and draws this one above its client area instead: the
// caption whole, the buttons asked for, and a drag on the caption to move the window. Qt's
// bar has a maximize button on every window, whose request reaches the compositor before the
// window can refuse it. Elsewhere the window keeps the frame of its window system.
//
// Called before the window's size is held and its native window made. The window's top
// contents margin is the bar's height, so its client area keeps its size; its controls are
// placed in the client area's coordinates and move down under the bar as a whole when the
// window is first polished.
void addTitleBarWhereQtDrawsOne(QWidget* window, TitleButtons buttons);
