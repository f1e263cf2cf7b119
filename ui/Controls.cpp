// SPDX-License-Identifier: MIT
#include "ui/Controls.h"

#include <QLabel>
#include <QWidget>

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
