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
// Called before the window's native window is made and before it is first shown. When it is
// first shown, the bar goes above its client area, as high as its
// caption needs: the window's top contents margin is the bar's height and the window grows by
// as much, so the client area keeps its size, and the controls, placed in the client area's
// coordinates, move down under the bar as a whole.
void addTitleBarWhereQtDrawsOne(QWidget* window, TitleButtons buttons);
