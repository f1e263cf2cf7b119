// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "WindowChecks.h"
#include "ui/Fonts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using namespace CourseColours;

// The window as the player sees it, one image pixel per device pixel.
Pixels look(QWidget* w) { return Pixels(w->grab().toImage()); }

const QRect course(0, 0, 200, 242);

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void startsIdleWithTheFocusOnThePanel() {
        GameWindow g;
        const Pixels idle = look(g.form.get());
        QCOMPARE(g.form->windowTitle(), QString("Brelmoor v1.0"));
        QVERIFY(g.control("Label3")->isVisible());
        QVERIFY(!g.timer("Timer1")->isActive());
        QVERIFY(!g.timer("Timer2")->isActive());
        QCOMPARE(QApplication::focusWidget(), g.panel());
        QCOMPARE(idle.at(5, 5), white);
        QCOMPARE(idle.at(76 + 20, 66 + 20), tableRed);               // inside the table
        QCOMPARE(idle.at(102, 10), lineRed);                         // Line2, the top checkpoint
        QCOMPARE(idle.count(course, blue), 0);                       // no ship
        QVERIFY(idle.count(QRect(38, 88, 149, 34), lineRed) > 100);  // the banner, above Line3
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
        QVERIFY(!g.control("Label3")->isVisible());
        QCOMPARE(QApplication::focusWidget(), g.panel());
        QVERIFY(g.music->playing());
        const Pixels running = look(g.form.get());
        QVERIFY(running.count(course, blue) > 150);  // the ship, about 17 across
        QCOMPARE(running.count(QRect(38, 88, 149, 34), lineRed), 0);
    }

    void arrowKeysMoveTheShownShip() {
        GameWindow g;
        g.key(Qt::Key_F2);
        for (int i = 0; i < 3; ++i) g.key(Qt::Key_Down);  // 30 twips, 2 pixels a tick
        for (int i = 0; i < 15; ++i) g.tick("Timer2");
        QCOMPARE(g.form->raceState().shipTop, 1560.0f + 15 * 30);
        QApplication::processEvents();
        const Pixels image = look(g.form.get());
        // The ship's centre: box 24,104 + 19x17, moved down 30 pixels.
        QCOMPARE(image.at(24 + 9.5, 104 + 30 + 8.5), blue);
        QCOMPARE(image.at(24 + 9.5, 104 + 8.5), white);  // and gone from where it was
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
        // Fixed, so no window system offers to maximize it.
        QCOMPARE(g.form->minimumSize(), QSize(273, 243));
        QCOMPARE(g.form->maximumSize(), QSize(273, 243));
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

    // Every text must show whole in its designed box: at its designed size where the fonts
    // it was laid out for are installed, else at the largest size that fits.
    void textsFitTheirBoxes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::newRow("How to Play") << "Command4"
                                     << "How to Play" << 8;
        QTest::newRow("New (F2)") << "Command3"
                                  << "New (F2)" << 8;
        QTest::newRow("About") << "Command2"
                               << "About" << 8;
        QTest::newRow("Exit") << "Command1"
                              << "Exit" << 8;
        QTest::newRow("Laps") << "Label2"
                              << "Laps: 88 3/4" << 8;
        QTest::newRow("Ars") << "Label4"
                             << "Ars: 88 (88)" << 8;
        QTest::newRow("Time") << "Label1"
                              << "Time: -1" << 8;
        QTest::newRow("banner") << "Label3"
                                << "Start New      F2" << 24;
    }
    void textsFitTheirBoxes() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, points);
        GameWindow g;
        QWidget* w = g.control(control.toLatin1());
        const QRect box =
            qobject_cast<QPushButton*>(w) ? w->rect().adjusted(4, 4, -4, -4) : w->rect();
        const QString fault = textFitFault(w->font(), text, box);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString size = sizeFault(w->font(), designFont(points).pixelSize(), text, box, box);
        QVERIFY2(size.isEmpty(), qPrintable(size));
    }

    // The course is white on every desktop, so its lines stay black under a dark theme;
    // the side panel's counters and buttons follow the theme.
    void aDarkThemeKeepsTheCourseReadable() {
        const QPalette light = QApplication::palette();
        QApplication::setPalette(darkPalette());
        GameWindow g;
        g.key(Qt::Key_F2);
        QApplication::processEvents();
        const Pixels dark = look(g.form.get());
        QApplication::setPalette(light);
        const struct {
            const char* what;
            qreal x, y;
        } inked[] = {{"finish line", 40, 124},       {"left wall", 0, 100},
                     {"top wall", 100, 0},           {"right wall", 200, 100},
                     {"bottom wall", 100, 242},      {"table outline", 76, 100},
                     {"ship outline", 24 + 9.5, 104}};
        for (const auto& line : inked)
            QVERIFY2(luminance(dark.at(line.x, line.y)) < 100,
                     qPrintable(QString("%1 has luminance %2")
                                    .arg(line.what)
                                    .arg(luminance(dark.at(line.x, line.y)))));
        QCOMPARE(dark.at(5, 5), white);
        QCOMPARE(dark.at(102, 10), lineRed);
        const QColor panel = darkPalette().color(QPalette::Button);
        QCOMPARE(dark.at(268, 100), panel);  // the side panel below the counters
        auto* time = g.control<QLabel>("Label1");
        QCOMPARE(time->palette().color(time->foregroundRole()),
                 darkPalette().color(QPalette::ButtonText));
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
