// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

// Calls `then` once, as soon as the window's first frame has been painted and handed to
// the window system; until then the window's start has the machine to itself.
void afterFirstPaint(QWidget& window, std::function<void()> then);
