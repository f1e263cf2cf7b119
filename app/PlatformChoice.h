// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// What the window system's start depends on: the desktop's names, the displays on offer and
// the platform the user chose, through QT_QPA_PLATFORM or Qt's -platform option.
struct DesktopEnvironment {
    QByteArray currentDesktop;  // XDG_CURRENT_DESKTOP, a list such as "ubuntu:GNOME"
    QByteArray sessionDesktop;  // XDG_SESSION_DESKTOP
    QByteArray display;         // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray platform;        // QT_QPA_PLATFORM
    bool platformOption = false;
};

// The platforms Qt should try, in order, or nothing for Qt's own choice. GNOME's compositor
// leaves a Wayland window's title bar to the program, and the one Qt draws offers to maximize
// every window and cuts captions at both ends; through XWayland, mutter draws its own, as for
// every X11 program. Qt 5 made the same choice on GNOME.
QByteArray platformFor(const DesktopEnvironment& desktop);

// Reads the environment and the command line, and sets QT_QPA_PLATFORM to the platforms
// chosen, if any, before the application object is made.
void choosePlatform(int argc, char* argv[]);
