// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPushButton;

// How to Play: the rules. It only reports OK and its close box; the main window
// plays the music that goes with it.
class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(QWidget* owner);

signals:
    void ok();      // after it has hidden itself
    void closed();  // as its close box destroys it

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command1_Click();

    QPushButton* Command1 = nullptr;
};
