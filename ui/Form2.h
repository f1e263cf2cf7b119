// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPushButton;

// About: who made the game, and for whom.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget* owner);

private:
    void Command1_Click();

    QPushButton* Command1 = nullptr;
};
