// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

struct RaceState;
class QLabel;
class QListWidget;
class QPushButton;

// The session's high scores: one line for every game that ended since the
// window was made. Its list goes with it when its close box destroys it.
class Form4 : public QWidget {
    Q_OBJECT
public:
    // The most characters the name prompt takes.
    static constexpr int nameLimit = 1024;

    // Reads the game's one RaceState.
    Form4(const RaceState& state, QWidget* owner);

    // At a time-out: asks for the name first, adds the result line, then shows
    // the window or brings it to the front.
    void showResult();

signals:
    void ok();  // after it has hidden itself

private:
    void Command1_Click();
    QString askName();
    void addLine(const QString& line);

    const RaceState& state;
    QLabel* Label2 = nullptr;
    QListWidget* List2 = nullptr;
    QPushButton* Command1 = nullptr;
};
