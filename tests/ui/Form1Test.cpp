// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "ui/Fonts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

const QColor white(255, 255, 255), tableRed(64, 0, 0), lineRed(255, 0, 0), blue(0, 0, 255);

// The window as the player sees it, one image pixel per device pixel.
QImage look(QWidget* w) { return w->grab().toImage(); }

// A colour at a point given in device-independent pixels.
QColor at(const QImage& image, qreal x, qreal y) {
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(int(x * scale), int(y * scale));
}

int countColour(const QImage& image, const QRect& area, const QColor& colour) {
    const qreal scale = image.devicePixelRatio();
    int n = 0;
    for (int y = int(area.top() * scale); y < int((area.bottom() + 1) * scale); ++y)
        for (int x = int(area.left() * scale); x < int((area.right() + 1) * scale); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

const QRect course(0, 0, 200, 242);

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void startsIdleWithTheFocusOnThePanel() {
        GameWindow g;
        const QImage idle = look(g.form.get());
        QCOMPARE(g.form->windowTitle(), QString("Brelmoor v1.0"));
        QVERIFY(g.control("Label3")->isVisible());
        QVERIFY(!g.timer("Timer1")->isActive());
        QVERIFY(!g.timer("Timer2")->isActive());
        QCOMPARE(QApplication::focusWidget(), g.panel());
        QCOMPARE(at(idle, 5, 5), white);
        QCOMPARE(at(idle, 76 + 20, 66 + 20), tableRed);  // inside the table
        QCOMPARE(at(idle, 102, 10), lineRed);            // Line2, the top checkpoint
        QCOMPARE(countColour(idle, course, blue), 0);    // no ship
        QVERIFY(countColour(idle, QRect(38, 88, 149, 34), lineRed) >
                100);  // the banner, above Line3
        QCOMPARE(g.music->file(), std::string("sailor.mid"));
        QCOMPARE(g.effect->file(), std::string("Arg.wav"));
        QVERIFY(!g.music->playing());
    }

    void f2AndTheNewButtonStartAGame_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F2") << true;
        QTest::newRow("New (F2)") << false;
    }
    void f2AndTheNewButtonStartAGame() {
        QFETCH(bool, byKey);
        GameWindow g;
        if (byKey)
            g.key(Qt::Key_F2);
        else
            QTest::mouseClick(g.control("Command3"), Qt::LeftButton);
        QVERIFY(g.timer("Timer1")->isActive());
        QVERIFY(g.timer("Timer2")->isActive());
        QVERIFY(g.timer("Timer2")->isSingleShot() == false);
        QCOMPARE(g.timer("Timer2")->interval(), 12);
        QCOMPARE(g.timer("Timer1")->interval(), 100);
        QCOMPARE(g.timer("Timer2")->timerType(), Qt::PreciseTimer);
        QVERIFY(!g.control("Label3")->isVisible());
        QCOMPARE(QApplication::focusWidget(), g.panel());
        QVERIFY(g.music->playing());
        const QImage running = look(g.form.get());
        QVERIFY(countColour(running, course, blue) > 150);  // the ship, about 17 across
        QCOMPARE(countColour(running, QRect(38, 88, 149, 34), lineRed), 0);
    }

    void arrowKeysMoveTheShownShip() {
        GameWindow g;
        g.key(Qt::Key_F2);
        for (int i = 0; i < 3; ++i) g.key(Qt::Key_Down);  // 30 twips, 2 pixels a tick
        for (int i = 0; i < 15; ++i) g.tick("Timer2");
        QCOMPARE(g.form->raceState().shipTop, 1560.0f + 15 * 30);
        QApplication::processEvents();
        const QImage image = look(g.form.get());
        // The ship's centre: box 24,104 + 19x17, moved down 30 pixels.
        QCOMPARE(at(image, 24 + 9.5, 104 + 30 + 8.5), blue);
        QCOMPARE(at(image, 24 + 9.5, 104 + 8.5), white);  // and gone from where it was
    }

    void keysAfterAClickOnAButtonDoNotSteer() {
        GameWindow g;
        QTest::mouseClick(g.control("Command2"), Qt::LeftButton);  // About takes the focus
        QCOMPARE(QApplication::focusWidget(), g.control("Command2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(g.form->raceState().rightSpeed, 0);
    }

    void tabFollowsTheDesignedOrder() {
        GameWindow g;
        const char* order[] = {"Command1", "Command2", "Command3", "Command4", "Picture1"};
        for (const char* name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
        }
        QCOMPARE(g.form->raceState().downSpeed + g.form->raceState().rightSpeed, 0);
    }

    void sizeRuleHoldsTheClientArea() {
        GameWindow g;
        QCOMPARE(g.form->size(), QSize(273, 243));
        g.form->resize(400, 150);
        QTRY_COMPARE(g.form->size(), QSize(273, 243));
    }

    void mainWindowHasNoMaximizeButton() {
        GameWindow g;
        const Qt::WindowFlags flags = g.form->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    }

    // Exit and the close box end the event loop at once: the How to Play
    // window's close step does not run, so the music player hears nothing more.
    void exitAndTheCloseBoxEndTheProgramAtOnce_data() {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Exit") << false;
        QTest::newRow("close box") << true;
    }
    void exitAndTheCloseBoxEndTheProgramAtOnce() {
        QFETCH(bool, byCloseBox);
        GameWindow g;
        g.key(Qt::Key_F2);
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        g.log.clear();
        // Both are tied to the window, so what the loop never ran dies with it.
        QTimer::singleShot(0, g.form.get(), [&] {
            if (byCloseBox)
                g.form->close();
            else
                QTest::mouseClick(g.control("Command1"), Qt::LeftButton);
            // Anything the loop would still run shows up in the log.
            QTimer::singleShot(0, g.form.get(), [&] { g.log.push_back("loop ran on"); });
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(g.log, std::vector<std::string>{});
    }

    // Every text must show whole in its designed box at its designed size.
    void textsFitTheirBoxes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("How to Play") << "Command4"
                                     << "How to Play";
        QTest::newRow("New (F2)") << "Command3"
                                  << "New (F2)";
        QTest::newRow("Laps") << "Label2"
                              << "Laps: 12 3/4";
        QTest::newRow("Ars") << "Label4"
                             << "Ars: 40 (51)";
        QTest::newRow("Time") << "Label1"
                              << "Time: -1";
        QTest::newRow("banner") << "Label3"
                                << "Start New      F2";
    }
    void textsFitTheirBoxes() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        GameWindow g;
        QWidget* w = g.control(control.toLatin1());
        const QFontMetrics metrics(w->font());
        const QRect box =
            qobject_cast<QPushButton*>(w) ? w->rect().adjusted(4, 4, -4, -4) : w->rect();
        const QRect needed = metrics.boundingRect(box, Qt::TextWordWrap, text);
        QVERIFY2(box.contains(needed), qPrintable(QString("%1 needs %2x%3 in %4x%5")
                                                      .arg(text)
                                                      .arg(needed.width())
                                                      .arg(needed.height())
                                                      .arg(box.width())
                                                      .arg(box.height())));
        // Words are never split, so a fitting box shows each word whole.
        if (control == "Label3") QVERIFY(metrics.horizontalAdvance("Start New") <= box.width());
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
