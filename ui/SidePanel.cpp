// SPDX-License-Identifier: MIT
#include "ui/SidePanel.h"

#include <QKeyEvent>

// Passes key events on as a signal whose pointer slots must not keep.
SidePanel::SidePanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void SidePanel::takeFocus() {
    window()->activateWindow();
    setFocus();
}

void SidePanel::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event);
    // Keeps the key from going on to the parent widget.
    event->accept();
}
