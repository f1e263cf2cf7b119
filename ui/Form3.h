// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPushButton;
class SidePanel;
class SoundPlayer;

// How to Play: the rules, with the pirate music playing while it is open.
class Form3 : public QWidget {
    Q_OBJECT
public:
    // The music player is the game's own; the panel gets the focus back on OK.
    Form3(SoundPlayer& music, SidePanel* panel, QWidget* owner);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Command1_Click();
    void Form_Unload();

    SoundPlayer& MediaPlayer1;
    SidePanel* Picture1;
    QPushButton* Command1 = nullptr;
};
