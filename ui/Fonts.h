// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QSize>
#include <QStringList>

// The designed font, "MS Sans Serif", at a designed point size. Linux has no
// such font, so it falls back to Liberation Sans, which has Arial's narrow
// metrics and fits the designed boxes where wider sans-serifs wrap. The size
// is set in pixels at 96 dpi, like the rest of the layout, so the text keeps
// its box at any screen scale.
QFont designFont(int points);

// The designed font at its designed size where every one of `texts`, wrapped at its spaces
// in `box`, shows whole within the part `shown` of the box that the window shows (the whole
// box if empty); otherwise the largest smaller size at which they do. Without
// Liberation Sans (a build from source, another distribution) the fallback is often wider,
// DejaVu Sans for one, and would clip the designed boxes.
QFont fittingFont(int points, const QStringList& texts, QSize box, QSize shown = {});

// Loads the system's fonts on a pool thread, once the application object exists:
// fontconfig's configuration and caches and Qt's font database then load while the main
// window is made and mapped instead of holding up its first frame. (Started before the
// application object, the same load slowed the making of that object, so it has to wait;
// bench/README.md has the figures.) The application waits for the pool when it ends.
void loadFontsInBackground();
