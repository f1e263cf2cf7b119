// SPDX-License-Identifier: MIT
// Runs on a real Wayland compositor that leaves the title bar to the client (weston), through
// weston-test.sh: Qt then draws a title bar with a maximize button of its own.
#include "GameWindow.h"

#include <QGuiApplication>
#include <QWindow>

class WestonMaximizeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("wayland")); }

    // A click on the title bar's maximize button asks the compositor as this does. Its answer
    // is the whole screen; a window that keeps another size loses its connection, and Qt ends
    // the program.
    void aMaximizeRequestLeavesTheGameRunningAtItsSize() {
        GameWindow g;
        QWindow* window = g.form->windowHandle();
        for (int request = 0; request < 2; ++request) {
            window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
            QTRY_VERIFY(!g.form->isMaximized() && !(window->windowStates() & Qt::WindowMaximized));
            QTRY_COMPARE(g.form->size(), QSize(273, 243));
            QTRY_COMPARE(g.form->maximumSize(), QSize(273, 243));
            QCOMPARE(g.form->minimumSize(), QSize(273, 243));
        }
        // Still connected: the game starts, and the compositor hears one more frame.
        g.key(Qt::Key_F2);
        QVERIFY(g.form->raceState().running);
        g.form->repaint();
        QTest::qWait(200);
        QCOMPARE(g.form->size(), QSize(273, 243));
    }
};

QTEST_MAIN(WestonMaximizeTest)
#include "WestonMaximizeTest.moc"
