// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

// The designed font, "MS Sans Serif", at a designed point size. Linux has no
// such font, so it falls back to Liberation Sans, which has Arial's narrow
// metrics and fits the designed boxes where wider sans-serifs wrap. The size
// is set in pixels at 96 dpi, like the rest of the layout, so the text keeps
// its box at any screen scale.
QFont designFont(int points);
