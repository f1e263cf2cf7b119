// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// The borderless side panel that takes the keyboard focus and reports every
// key-down it receives, auto-repeats included. Tab still moves the focus.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    explicit SidePanel(QWidget* parent);

    // Takes the keyboard focus, bringing the main window forward if a tool
    // window held it, so the next keys steer.
    void takeFocus();

signals:
    void keyDown(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
