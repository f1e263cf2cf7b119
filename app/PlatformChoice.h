// SPDX-License-Identifier: MIT
#pragma once

#include "ui/WaylandTitleBars.h"

#include <QByteArray>

// What the window system's start depends on: the displays on offer, what the Wayland
// compositor offers, and the platform the user chose, through QT_QPA_PLATFORM or Qt's
// -platform option.
struct DesktopEnvironment {
    QByteArray display;         // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray platform;        // QT_QPA_PLATFORM
    bool platformOption = false;
    WaylandTitleBars titleBars = WaylandTitleBars::noAnswer;
};

// The platforms Qt should try, in order, or nothing for Qt's own choice. Where the Wayland
// compositor leaves a window's title bar to the program, the one Qt draws offers to maximize
// every window and cuts captions at both ends; through XWayland, the compositor draws its
// own, as for every X11 program. GNOME is such a desktop, under whatever name its session
// gives (ubuntu, pop, zorin, ...).
QByteArray platformFor(const DesktopEnvironment& desktop);

// Reads the environment and the command line, asks the Wayland compositor what it offers
// where that matters, and sets QT_QPA_PLATFORM to the platforms chosen, if any, before the
// application object is made; where it chooses XWayland, GTK, which reads the desktop's
// settings for Qt's GTK theme, is sent to Wayland.
void choosePlatform(int argc, char* argv[]);
