// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "WindowChecks.h"
#include "ui/Fonts.h"
#include "ui/Form2.h"
#include "ui/Form3.h"

#include <QLabel>
#include <QPushButton>

using Log = std::vector<std::string>;

namespace {

// The window is looked up by type among the main window's children once the click has been
// handled, so the result is null if the click made none. QString makes the comparison one of text,
// not of pointers, and an opener other than Command2 is taken to mean Form3. The cast gives the
// two branches a common type, which Form2* and Form3* lack.
QWidget* openToolWindow(GameWindow& g, const char* opener) {
    QTest::mouseClick(g.control(opener), Qt::LeftButton);
    return opener == QString("Command2") ? static_cast<QWidget*>(g.form->findChild<Form2*>())
                                         : g.form->findChild<Form3*>();
}

}  // namespace

// Each test builds its own GameWindow, so the call log, the music state and the tool windows start
// afresh and the tests don't depend on their order.
class ToolWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void howToPlayPlaysPirateMusicUntilOk() {
        GameWindow g;
        // Drops the calls logged at start-up, so the exact comparison below sees just what the
        // click caused.
        g.log.clear();
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        auto* help = g.form->findChild<Form3*>("Form3");
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->windowTitle(), QString("How to Play"));
        QCOMPARE(
            help->findChild<QLabel*>("Label1")->text(),
            QString(
                "Race around the table using the arrow keys, each check mark you pass (1/4th of "
                "a lap) you must push space to say Arrrrr, like a pirate.  Make as many laps as "
                "you can, each Arrrr you make will be counted as extra points at the end."));
        // The whole log must match, so an extra call or a swapped order fails too. The outer
        // parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(g.log, (Log{"music.SetFile pirate.mid", "music.StartPlayback"}));
        // Focus changes arrive through the event loop, hence the polling comparison.
        QTRY_COMPARE(QApplication::focusWidget(), help->findChild<QPushButton*>("Command1"));

        g.log.clear();
        QTest::mouseClick(help->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        QCOMPARE(g.log, Log{"music.StopPlayback"});
        // OK stops the playback but leaves pirate.mid selected; closing the window by its close
        // box is what selects the game music again.
        QCOMPARE(g.music->file(), std::string("pirate.mid"));
        QTRY_COMPARE(QApplication::focusWidget(), g.panel());

        // Shown again, the same window comes back with the music.
        g.log.clear();
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        // The same pointer proves that OK merely hid the window.
        QCOMPARE(g.form->findChild<Form3*>("Form3"), help);
        QCOMPARE(g.log, (Log{"music.SetFile pirate.mid", "music.StartPlayback"}));
    }

    void howToPlayCloseBoxPutsTheGameMusicBack() {
        GameWindow g;
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        // QPointer turns null when the window is destroyed, where a plain pointer would dangle.
        QPointer<Form3> help = g.form->findChild<Form3*>("Form3");
        g.log.clear();
        help->close();
        QTRY_VERIFY(help.isNull());
        // The game music is selected but not started: no StartPlayback follows.
        QCOMPARE(g.log, (Log{"music.StopPlayback", "music.SetFile sailor.mid"}));
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        QVERIFY(g.form->findChild<Form3*>("Form3"));
    }

    void howToPlayDuringAGameLeavesTheTicksRunning() {
        GameWindow g;
        g.key(Qt::Key_F2);
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        QVERIFY(g.timer("Timer2")->isActive());
        QCOMPARE(g.music->file(), std::string("pirate.mid"));
        QTest::mouseClick(g.form->findChild<Form3*>("Form3")->findChild<QPushButton*>("Command1"),
                          Qt::LeftButton);
        // OK silences the music even though the race is still on.
        QVERIFY(!g.music->playing());
        g.key(Qt::Key_F2);  // stop; the next start picks the game music again
        g.key(Qt::Key_F2);
        QCOMPARE(g.music->file(), std::string("sailor.mid"));
        QVERIFY(g.music->playing());
    }

    // Here the focus ends on the button that opened the window, whereas OK in How to Play leaves
    // it on the panel.
    void aboutOkHidesWithoutMovingTheFocus() {
        GameWindow g;
        QTest::mouseClick(g.control("Command2"), Qt::LeftButton);
        auto* about = g.form->findChild<Form2*>("Form2");
        QVERIFY(about && about->isVisible());
        QVERIFY(about->windowTitle().contains("Brelmoor"));
        QVERIFY(about->windowTitle().contains("1.0"));
        QVERIFY(about->windowTitle().contains("the Brelmoor developers"));
        QCOMPARE(about->findChild<QLabel*>("Label2")->text(),
                 QString("Brelmoor v1.0\nthe Brelmoor developers"));
        QVERIFY(about->findChild<QLabel*>("Label3")->text().contains("2001"));
        QTest::mouseClick(about->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        // The window system gives the focus back to the main window's button.
        QTRY_COMPARE(QApplication::focusWidget(), g.control("Command2"));
        QCOMPARE(g.log.size(), size_t(4));  // only the start-up calls: About plays nothing
    }

    // Makes six rows, two openers by three keys, with names such as "Command2 Space". The column
    // types must match those fetched in the test.
    void okAnswersSpaceAndEnterButNotEscape_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("hides");
        for (const char* opener : {"Command2", "Command4"}) {
            QTest::addRow("%s Space", opener) << opener << Qt::Key_Space << true;
            QTest::addRow("%s Enter", opener) << opener << Qt::Key_Return << true;
            QTest::addRow("%s Escape", opener) << opener << Qt::Key_Escape << false;
        }
    }
    void okAnswersSpaceAndEnterButNotEscape() {
        QFETCH(QString, opener);
        QFETCH(Qt::Key, key);
        QFETCH(bool, hides);
        GameWindow g;
        // The temporary byte array lives until the end of the full expression, so the pointer
        // passed stays valid throughout the call.
        QWidget* window = openToolWindow(g, opener.toLatin1());
        auto* ok = window->findChild<QPushButton*>("Command1");
        // keyClick sends the key to the button whoever has the focus, so this check is what shows
        // that a player's key press would reach it.
        QTRY_COMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, key);
        QCOMPARE(window->isVisible(), !hides);
    }

    void aboutCloseBoxDestroysAndTheButtonMakesItAnew() {
        GameWindow g;
        QTest::mouseClick(g.control("Command2"), Qt::LeftButton);
        QPointer<Form2> about = g.form->findChild<Form2*>("Form2");
        about->close();
        QTRY_VERIFY(about.isNull());
        QTest::mouseClick(g.control("Command2"), Qt::LeftButton);
        auto* again = g.form->findChild<Form2*>("Form2");
        QVERIFY(again && again->isVisible());
        const Qt::WindowFlags flags = again->windowFlags();
        // Qt::Tool shares bits with other window types such as Qt::Dialog, so the whole type field
        // is compared, not a single flag.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        // Equal minimum and maximum sizes make the window one that can't be resized.
        QCOMPARE(again->minimumSize(), QSize(194, 107));
        QCOMPARE(again->maximumSize(), QSize(194, 107));
    }

    // A window that makes its own handle must leave the main window's controls drawn in the
    // main window's: were they native windows, every tick would move the ship's stand-in as a
    // window of the window system, and repaint it whole.
    void theMainWindowsControlsStayInItsWindow_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("About") << "Command2";
        QTest::newRow("How to Play") << "Command4";
        // Not a control's name: this value makes the test play a game to its end instead of
        // clicking a button.
        QTest::newRow("name prompt and high scores") << "time-out";
    }
    void theMainWindowsControlsStayInItsWindow() {
        QFETCH(QString, opener);
        GameWindow g;
        if (opener == "time-out") {
            g.key(Qt::Key_F2);
            const QString name = "Anne";
            g.playToTimeOut(&name);
        } else {
            QVERIFY(openToolWindow(g, opener.toLatin1())->isVisible());
        }
        // The search is recursive and also finds the tool windows and what is in them. The windows
        // themselves are skipped, since they rightly have handles of their own.
        for (QWidget* control : g.form->findChildren<QWidget*>()) {
            // internalWinId() just reports a handle, zero if there is none; winId() would create
            // one and so cause the very state tested for.
            if (!control->isWindow())
                QVERIFY2(!control->internalWinId(), qPrintable(control->objectName()));
        }
    }

    // Each label's text, wrapped at its width, lies inside the label and the visible part of
    // its window: at the designed size where the fonts it was laid out for are installed,
    // else at the largest size that fits.
    void textsFitTheirBoxes_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("About") << "Command2";
        QTest::newRow("How to Play") << "Command4";
    }
    void textsFitTheirBoxes() {
        QFETCH(QString, opener);
        GameWindow g;
        QWidget* window = openToolWindow(g, opener.toLatin1());
        for (QLabel* label : window->findChildren<QLabel*>()) {
            // The part of a label that reaches past the window's edge can't be seen, so the text
            // is held to the intersection as well as to the label's own box.
            const QRect box = label->geometry(), shown = box & window->rect();
            const QString where = window->objectName() + "." + label->objectName() + ": ";
            // An empty string means the text fits; otherwise it is printed after the names of the
            // window and label.
            const QString fault = textFitFault(label->font(), label->text(), box, shown);
            QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
            const QString size =
                sizeFault(label->font(), designFont(8).pixelSize(), label->text(), box, shown);
            QVERIFY2(size.isEmpty(), qPrintable(where + size));
        }
    }

    // The grey panel is grey on every desktop, so the texts on it stay black under a dark
    // theme; the window's own ground and the text on it follow the theme.
    void aDarkThemeKeepsThePanelTextsReadable_data() { textsFitTheirBoxes_data(); }
    void aDarkThemeKeepsThePanelTextsReadable() {
        QFETCH(QString, opener);
        // The palette belongs to the whole application and would carry over into later tests, so
        // it is kept for restoring.
        const QPalette light = QApplication::palette();
        // Set before the windows are built, so that they are created under the dark theme.
        QApplication::setPalette(darkPalette());
        GameWindow g;
        QWidget* window = openToolWindow(g, opener.toLatin1());
        const Pixels dark(window->grab().toImage());
        // Restored before the first check, because a failing check returns from the function at
        // once and would skip it.
        QApplication::setPalette(light);
        auto* panel = window->findChild<QWidget*>("Shape1");
        QCOMPARE(dark.at(panel->x() + 3, panel->y() + panel->height() / 2), QColor(192, 192, 192));
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QString name = window->objectName() + "." + label->objectName();
            // A label counts as on the panel only if it lies wholly inside; one that crosses the
            // edge is held to the theme's text colour.
            const bool onPanel = panel->geometry().contains(label->geometry());
            const QColor ink = label->palette().color(label->foregroundRole());
            QVERIFY2(
                onPanel ? luminance(ink) < 100 : ink == darkPalette().color(QPalette::WindowText),
                qPrintable(name));
            // The palette tells which colour is meant, the pixel count that dark text was really
            // drawn. The area is cut to the window because the grabbed image ends there.
            if (onPanel)
                QVERIFY2(dark.countDark(label->geometry() & window->rect()) > 50, qPrintable(name));
        }
        // Sampled two pixels in from the bottom left corner, where the window's own ground shows.
        QCOMPARE(dark.at(2, window->height() - 2), darkPalette().color(QPalette::Window));
    }
};

// Supplies a main() that creates the QApplication and runs the private slots as tests, pairing
// each with its _data function where there is one.
QTEST_MAIN(ToolWindowsTest)
#include "ToolWindowsTest.moc"
