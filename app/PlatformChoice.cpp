// SPDX-License-Identifier: MIT
#include "app/PlatformChoice.h"

#include <QByteArrayView>
#include <QtGlobal>

QByteArray platformFor(const DesktopEnvironment& desktop) {
    if (desktop.platformOption || !desktop.platform.isEmpty()) return {};
    if (desktop.display.isEmpty() || desktop.waylandDisplay.isEmpty()) return {};
    if (desktop.titleBars != WaylandTitleBars::programs) return {};
    // Should XWayland not answer, the game still opens on Wayland.
    return "xcb;wayland";
}

void choosePlatform(int argc, char* argv[]) {
    DesktopEnvironment desktop{qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                               qgetenv("QT_QPA_PLATFORM")};
    // Qt takes its options with one dash or two.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        desktop.platformOption =
            desktop.platformOption || argument == "-platform" || argument == "--platform";
    }
    // The compositor is asked only where its answer can change the choice.
    desktop.titleBars = WaylandTitleBars::programs;
    if (!platformFor(desktop).isEmpty()) desktop.titleBars = askWaylandCompositor();
    const QByteArray platform = platformFor(desktop);
    if (platform.isEmpty()) return;
    qputenv("QT_QPA_PLATFORM", platform);
    // Qt's GTK theme starts GTK on the platform Qt runs on, and GTK reads the desktop's
    // settings (its dark style among them) from X11 only where a settings daemon serves them
    // there; on Wayland it reads them as GNOME's own programs do.
    if (qgetenv("GDK_BACKEND").isEmpty()) qputenv("GDK_BACKEND", "wayland");
}
