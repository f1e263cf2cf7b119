// SPDX-License-Identifier: MIT
#include "ui/Controls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>

// Makes plain text labels at fixed places and brings windows to the front.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void showInFront(QWidget* window) {
    window->show();
    // Showing a window that is already visible does not restack it.
    window->raise();
    window->activateWindow();
}

void holdSize(QWidget* window, QSize size) {
    if (window->isMaximized()) {
        QMetaObject::invokeMethod(
            window,
            [window] { window->setWindowState(window->windowState() & ~Qt::WindowMaximized); },
            Qt::QueuedConnection);
        return;
    }
    if (!window->isMinimized()) window->setFixedSize(size.grownBy(window->contentsMargins()));
}

// No title bar of the game offers to maximize, but a Wayland compositor may maximize a window
// all the same (a shortcut, its window menu), and may end the connection of a window that then
// keeps another size (weston does), so the window lets go of its size until the compositor's
// configure has come; holdSize then restores it.
void letGoOfSizeWhenMaximized(QWidget* window) {
    // Making the handle of a window that has an owner would make every child of the owner a
    // native window of its own, and the main window's ship one moved at every tick.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    window->winId();  // makes the window's handle
    QObject::connect(window->windowHandle(), &QWindow::windowStateChanged, window,
                     [window](Qt::WindowState state) {
                         if (state != Qt::WindowMaximized) return;
                         window->setMinimumSize(0, 0);
                         window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                     });
}
