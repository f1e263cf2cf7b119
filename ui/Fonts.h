// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

// The designed font, "MS Sans Serif", at a designed point size. Linux has no
// such font, so it falls back to Liberation Sans, which has Arial's narrow
// metrics and fits the designed boxes where wider sans-serifs wrap. The size
// is set in pixels at 96 dpi, like the rest of the layout, so the text keeps
// its box at any screen scale.
QFont designFont(int points);

// Loads the system's fonts on a pool thread, once the application object exists:
// fontconfig's configuration and caches and Qt's font database then load while the main
// window is made and mapped instead of holding up its first frame. (Started before the
// application object, the same load slowed the making of that object, so it has to wait;
// bench/README.md has the figures.) The application waits for the pool when it ends.
void loadFontsInBackground();
