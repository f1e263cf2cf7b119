// SPDX-License-Identifier: MIT
#pragma once

#include "race/Race.h"
#include "race/RaceWindow.h"
#include "ui/Twips.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Form2;
class Form3;
class Form4;
class QLabel;
class QPushButton;
class QTimer;
class SidePanel;
class SoundPlayer;

// The main window: the course on the left, the side panel on the right. It
// shows what the rules decide and passes every event on to them.
class Form1 : public QWidget, public RaceWindow {
    Q_OBJECT
public:
    // The designed client area, 273 by 243 pixels; the frame is the platform's, or a title bar
    // of the window's own above it (addTitleBarWhereQtDrawsOne).
    static constexpr QSize clientSize = twipsRect(0, 0, 4095, 3645).size();

    Form1(std::unique_ptr<SoundPlayer> music, std::unique_ptr<SoundPlayer> effect);
    ~Form1() override;

    const RaceState& raceState() const { return race.state(); }

    // What the rules ask of the window.
    void setMovementTickEnabled(bool enabled) override;
    void setClockTickEnabled(bool enabled) override;
    void setBannerVisible(bool visible) override;
    void setNewButtonCaption(const std::string& caption) override;
    void setShipVisible(bool visible) override;
    void focusPanel() override;
    void showHighScores() override;
    void showCounters(const CounterTexts& texts) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Resize();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Form3_OK();
    void Form3_Unload();
    void Form4_OK();
    void Picture1_KeyDown(QKeyEvent* event);
    void Timer1_Timer();
    void Timer2_Timer();

    // Repaints the old and the new place of the ship, and nothing else.
    void refreshShip();

    std::unique_ptr<SoundPlayer> MediaPlayer1;  // music
    std::unique_ptr<SoundPlayer> MediaPlayer2;  // the cry
    Race race;

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    SidePanel* Picture1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    // The table and the ship are painted with the course; these stand-ins only
    // tell a screen reader what and where they are.
    QWidget* Shape1 = nullptr;
    QWidget* Shape2 = nullptr;

    bool shipVisible = false;
    QRectF paintedShip;  // in pixels; empty while the ship is hidden

    // Tool windows, made on first use; their close box destroys them.
    QPointer<Form2> form2;
    QPointer<Form3> form3;
    QPointer<Form4> form4;
};
