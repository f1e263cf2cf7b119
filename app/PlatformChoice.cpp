// SPDX-License-Identifier: MIT
#include "app/PlatformChoice.h"

#include <QByteArrayView>
#include <QtGlobal>

namespace {

// Steers Qt to X11 first on a GNOME session that offers both displays: choosePlatform gathers the
// facts, platformFor decides from them alone, and an empty answer leaves the environment
// untouched.
bool names(const QByteArray& desktop, QByteArrayView name) {
    return desktop.toLower().contains(name);
}

}  // namespace

QByteArray platformFor(const DesktopEnvironment& desktop) {
    if (desktop.platformOption || !desktop.platform.isEmpty()) return {};
    if (desktop.display.isEmpty() || desktop.waylandDisplay.isEmpty()) return {};
    // The name sought must be lower case, as only the desktop's text is lowered: "ubuntu:GNOME"
    // matches "gnome".
    if (!names(desktop.currentDesktop, "gnome") && !names(desktop.sessionDesktop, "gnome"))
        return {};
    // Should XWayland not answer, the game still opens on Wayland.
    return "xcb;wayland";
}

void choosePlatform(int argc, char* argv[]) {
    DesktopEnvironment desktop{qgetenv("XDG_CURRENT_DESKTOP"), qgetenv("XDG_SESSION_DESKTOP"),
                               qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                               qgetenv("QT_QPA_PLATFORM")};
    // Qt takes its options with one dash or two.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        // Once true it stays true, whatever arguments follow.
        desktop.platformOption =
            desktop.platformOption || argument == "-platform" || argument == "--platform";
    }
    const QByteArray platform = platformFor(desktop);
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}
