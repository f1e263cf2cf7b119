// SPDX-License-Identifier: MIT
#include "ui/Form1.h"

#include "race/CounterTexts.h"
#include "race/CourseLayout.h"
#include "race/SoundFiles.h"
#include "sound/SoundPlayer.h"
#include "ui/Controls.h"
#include "ui/CoursePainter.h"
#include "ui/Fonts.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/SidePanel.h"
#include "ui/TitleBar.h"
#include "ui/Twips.h"
#include "ui/VirtualKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// Every control is named as in the design, which tests and screen readers see.
// A button's frame and margins take 4 pixels on each side of its caption.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(fittingFont(8, {caption}, geometry.size() - QSize(8, 8)));
    button->setAutoDefault(false);
    return button;
}

// A counter's font fits the widest text a game can give it.
QLabel* makeCounter(QWidget* parent, const char* name, const std::string& text, const char* widest,
                    QRect geometry) {
    QLabel* label = makeLabel(parent, name, QString::fromStdString(text), geometry);
    label->setFont(fittingFont(8, {label->text(), widest}, geometry.size()));
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Button);
    label->setForegroundRole(QPalette::ButtonText);
    return label;
}

QWidget* makeShapeStandIn(QWidget* parent, const char* name, const char* accessibleName,
                          const char* description, QRect geometry) {
    auto* shape = new QWidget(parent);
    shape->setObjectName(name);
    shape->setAccessibleName(accessibleName);
    shape->setAccessibleDescription(description);
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    shape->setGeometry(geometry);
    return shape;
}

QTimer* makeTimer(QObject* parent, const char* name, int intervalMs) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    return timer;
}

}  // namespace

Form1::Form1(std::unique_ptr<SoundPlayer> music, std::unique_ptr<SoundPlayer> effect)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      MediaPlayer1(std::move(music)),
      MediaPlayer2(std::move(effect)),
      race(*this, *MediaPlayer1, *MediaPlayer2) {
    setWindowTitle("Brelmoor v1.0");
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    addTitleBarWhereQtDrawsOne(this, TitleButtons::minimizeAndClose);
    // Fixed, so no window system offers to maximize it, and a tiling compositor floats it.
    holdSize(this, clientSize);

    setObjectName("Form1");
    // Created from back to front, so the stacking order is the designed one.
    Label3 = makeLabel(this, "Label3", "Start New      F2", twipsRect(570, 1320, 2235, 1095));
    Label3->setFont(fittingFont(24, {Label3->text()}, Label3->size()));
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label3->setPalette(red);
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);

    Shape2 = makeShapeStandIn(
        this, "Shape2", "Ship", "The blue ship, steered with the arrow keys around the table",
        shipBox(CourseLayout::shipStartLeft, CourseLayout::shipStartTop).toAlignedRect());
    Shape2->hide();
    Shape1 = makeShapeStandIn(
        this, "Shape1", "Table",
        "The dark-red table in the middle of the course; race anticlockwise around it",
        twipsRect(CourseLayout::tableLeft, CourseLayout::tableTop, CourseLayout::tableWidth,
                  CourseLayout::tableHeight));
    Shape2->stackUnder(Label3);
    Shape1->stackUnder(Shape2);

    Picture1 = new SidePanel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(twipsRect(3030, 0, 1125, 3675));
    const CounterTexts initial = countersOf(race.state());
    Label2 = makeCounter(Picture1, "Label2", initial.laps, "Laps: 88 3/4",
                         twipsRect(30, 300, 1095, 225));
    Label1 = makeCounter(Picture1, "Label1", initial.time, "Time: -1", twipsRect(0, 30, 1095, 225));
    Label4 =
        makeCounter(Picture1, "Label4", initial.ars, "Ars: 88 (88)", twipsRect(30, 570, 915, 225));
    Command1 = makeButton(Picture1, "Command1", "Exit", twipsRect(30, 3240, 1035, 405));

    Command2 = makeButton(this, "Command2", "About", twipsRect(3060, 2820, 1035, 405));
    Command3 = makeButton(this, "Command3", newButtonCaption, twipsRect(3060, 1950, 1035, 405));
    Command4 = makeButton(this, "Command4", "How to Play", twipsRect(3060, 2400, 1035, 405));

    setTabOrder(Picture1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);

    Timer2 = makeTimer(this, "Timer2", movementTickMs);
    Timer1 = makeTimer(this, "Timer1", clockTickMs);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Picture1, &SidePanel::keyDown, this, &Form1::Picture1_KeyDown);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);

    Form_Load();
    Picture1->takeFocus();
    letGoOfSizeWhenMaximized(this);
}

Form1::~Form1() = default;

void Form1::Form_Load() { race.Load(); }

// The designed outer size is its client area plus the frame of its own
// platform; frames differ here, so the client area is what is held. A window that its
// compositor maximized all the same asks to be restored.
void Form1::Form_Resize() { holdSize(this, clientSize); }

// Exit leaves at once: no window's close step runs, the How to Play one included.
void Form1::Command1_Click() { QCoreApplication::exit(0); }

void Form1::Command2_Click() {
    if (!form2) form2 = new Form2(this);
    showInFront(form2);
}

void Form1::Command3_Click() { race.ToggleGame(); }

void Form1::Command4_Click() {
    if (!form3) {
        form3 = new Form3(this);
        connect(form3, &Form3::ok, this, &Form1::Form3_OK);
        connect(form3, &Form3::closed, this, &Form1::Form3_Unload);
    }
    showInFront(form3);
    MediaPlayer1->SetFile(SoundFile::howToPlayMusic);
    MediaPlayer1->StartPlayback();
}

// OK keeps the How to Play music in the player; only the close box puts the game music back.
void Form1::Form3_OK() {
    MediaPlayer1->StopPlayback();
    Picture1->takeFocus();
}

void Form1::Form3_Unload() {
    MediaPlayer1->StopPlayback();
    MediaPlayer1->SetFile(SoundFile::gameMusic);
}

void Form1::Form4_OK() { Picture1->takeFocus(); }

void Form1::Picture1_KeyDown(QKeyEvent* event) { race.HandleKey(virtualKeyCode(event->key())); }

void Form1::Timer1_Timer() { race.ClockTick(); }

void Form1::Timer2_Timer() {
    race.GameTick();
    refreshShip();
}

void Form1::setMovementTickEnabled(bool enabled) { enabled ? Timer2->start() : Timer2->stop(); }

void Form1::setClockTickEnabled(bool enabled) { enabled ? Timer1->start() : Timer1->stop(); }

void Form1::setBannerVisible(bool visible) { Label3->setVisible(visible); }

void Form1::setNewButtonCaption(const std::string& caption) {
    Command3->setText(QString::fromStdString(caption));
}

void Form1::setShipVisible(bool visible) {
    shipVisible = visible;
    Shape2->setVisible(visible);
    refreshShip();
}

void Form1::focusPanel() { Picture1->takeFocus(); }

void Form1::showHighScores() {
    if (!form4) {
        form4 = new Form4(race.state(), this);
        connect(form4, &Form4::ok, this, &Form1::Form4_OK);
    }
    form4->showResult();
}

void Form1::showCounters(const CounterTexts& texts) {
    Label1->setText(QString::fromStdString(texts.time));
    Label2->setText(QString::fromStdString(texts.laps));
    Label4->setText(QString::fromStdString(texts.ars));
}

void Form1::refreshShip() {
    const QRectF now =
        shipVisible ? shipBox(race.state().shipLeft, race.state().shipTop) : QRectF();
    if (now == paintedShip) return;
    const QPoint client = contentsRect().topLeft();
    if (!paintedShip.isEmpty()) update(shipDirtyRect(paintedShip).translated(client));
    if (!now.isEmpty()) {
        update(shipDirtyRect(now).translated(client));
        Shape2->setGeometry(now.toAlignedRect().translated(client));
    }
    paintedShip = now;
}

void Form1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate(contentsRect().topLeft());  // below a title bar of the window's own
    paintCourse(painter);
    if (!paintedShip.isEmpty()) paintShip(painter, paintedShip);
}

void Form1::resizeEvent(QResizeEvent*) { Form_Resize(); }

// The close box ends the game as Exit does, and the tool windows go with it.
void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::exit(0);
}
