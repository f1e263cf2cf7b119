// SPDX-License-Identifier: MIT
#pragma once

// Whether the Wayland compositor draws the title bars of its windows: it does where it offers
// zxdg_decoration_manager_v1 (KWin, sway), and leaves them to the program where it does not
// (mutter, weston).
enum class WaylandTitleBars { noAnswer, compositors, programs };

// One round trip, on a connection of its own, to the compositor WAYLAND_DISPLAY names, for the
// list of what it offers.
WaylandTitleBars askWaylandCompositor();
