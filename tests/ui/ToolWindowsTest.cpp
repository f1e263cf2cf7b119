// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "ui/Form2.h"
#include "ui/Form3.h"

#include <QLabel>
#include <QPushButton>

using Log = std::vector<std::string>;

namespace {

// Each label's text, wrapped at its width, lies inside the label and the
// visible part of its window.
void expectTextsFit(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QRect box = label->geometry() & window->rect();
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(box.topLeft(), label->size()), Qt::TextWordWrap, label->text());
        QVERIFY2(box.contains(needed),
                 qPrintable(window->objectName() + "." + label->objectName()));
    }
}

}  // namespace

class ToolWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void howToPlayPlaysPirateMusicUntilOk() {
        GameWindow g;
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
        QCOMPARE(g.log, (Log{"music.SetFile pirate.mid", "music.StartPlayback"}));
        expectTextsFit(help);
        QTRY_COMPARE(QApplication::focusWidget(), help->findChild<QPushButton*>("Command1"));

        g.log.clear();
        QTest::mouseClick(help->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        QCOMPARE(g.log, Log{"music.StopPlayback"});
        QCOMPARE(g.music->file(), std::string("pirate.mid"));
        QTRY_COMPARE(QApplication::focusWidget(), g.panel());

        // Shown again, the same window comes back with the music.
        g.log.clear();
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        QCOMPARE(g.form->findChild<Form3*>("Form3"), help);
        QCOMPARE(g.log, (Log{"music.SetFile pirate.mid", "music.StartPlayback"}));
    }

    void howToPlayCloseBoxPutsTheGameMusicBack() {
        GameWindow g;
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        QPointer<Form3> help = g.form->findChild<Form3*>("Form3");
        g.log.clear();
        help->close();
        QTRY_VERIFY(help.isNull());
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
        QVERIFY(!g.music->playing());
        g.key(Qt::Key_F2);  // stop; the next start picks the game music again
        g.key(Qt::Key_F2);
        QCOMPARE(g.music->file(), std::string("sailor.mid"));
        QVERIFY(g.music->playing());
    }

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
        expectTextsFit(about);
        QTest::mouseClick(about->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        QTest::qWait(50);
        QVERIFY(QApplication::focusWidget() != g.panel());
        QCOMPARE(g.log.size(), size_t(4));  // only the start-up calls: About plays nothing
    }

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
        QTest::mouseClick(g.control(opener.toLatin1()), Qt::LeftButton);
        QWidget* window = opener == "Command2" ? static_cast<QWidget*>(g.form->findChild<Form2*>())
                                               : g.form->findChild<Form3*>();
        auto* ok = window->findChild<QPushButton*>("Command1");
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
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(again->minimumSize(), QSize(194, 107));
        QCOMPARE(again->maximumSize(), QSize(194, 107));
    }
};

QTEST_MAIN(ToolWindowsTest)
#include "ToolWindowsTest.moc"
