// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "WindowChecks.h"
#include "ui/Fonts.h"
#include "ui/Form4.h"
#include "ui/ResultOrder.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <clocale>

namespace {

// Plays games to their end and checks the name prompt, the high-score window and the order of its
// lines. All but the locale test start a game with F2, schedule an answer to the prompt, run the
// clock out and then look at the list. The answer must be scheduled before the tick that ends the
// game, because that tick returns only once the modal prompt is closed. The window is looked up
// afresh among the main window's children, and the lookup gives null while it doesn't exist.
Form4* highScores(const GameWindow& g) { return g.form->findChild<Form4*>("Form4"); }

}  // namespace

class HighScoresTest : public QObject {
    Q_OBJECT
private slots:
    void promptComesFirstThenTheWindowWithTheLine() {
        GameWindow g;
        g.key(Qt::Key_F2);
        // Both flags start false, so a prompt that never opens fails the test.
        bool windowHiddenDuringPrompt = false;
        bool timersStoppedDuringPrompt = false;
        QSize promptSize, promptMinimum, promptMaximum;
        const QString anne = "Anne";
        // This only schedules the lambda, which runs in the prompt's own event loop during the
        // Timer2 tick below. The captured locals and the name are still alive then. If the event
        // loop ran any earlier, no prompt would be found and the check in whenPromptOpens would
        // fail.
        GameWindow::answerPromptWith(&anne, [&] {
            auto* prompt = QApplication::activeModalWidget();
            // A failed check here leaves only the lambda; answerPromptWith still closes the
            // prompt, so the test doesn't hang.
            QCOMPARE(prompt->windowTitle(), QString("Enter your Name"));
            QVERIFY(prompt->findChild<QLabel*>()->text() ==
                    "You made it on the high score table, whats your name");
            QCOMPARE(prompt->findChild<QLineEdit*>()->text(), QString());
            // Before the first game ends there is no window at all, which counts as hidden.
            windowHiddenDuringPrompt = !highScores(g) || !highScores(g)->isVisible();
            promptSize = prompt->size();
            promptMinimum = prompt->minimumSize();
            promptMaximum = prompt->maximumSize();
            timersStoppedDuringPrompt =
                !g.timer("Timer1")->isActive() && !g.timer("Timer2")->isActive();
        });
        while (g.form->raceState().timeLeft >= 0) g.tick("Timer1");
        g.tick("Timer2");

        QVERIFY(windowHiddenDuringPrompt);
        QVERIFY(timersStoppedDuringPrompt);
        // Fixed at its size, so no window manager offers to maximize or widen it.
        QCOMPARE(promptMinimum, promptSize);
        QCOMPARE(promptMaximum, promptSize);
        QVERIFY(highScores(g)->isVisible());
        QCOMPARE(g.highScoreLines(), QStringList{"0 0/4 and 0 out of 0 -- Anne"});
        QCOMPARE(g.control<QLabel>("Label1")->text(), QString("Time: -1"));
        QVERIFY(g.control("Label3")->isVisible());
        const Qt::WindowFlags flags = highScores(g)->windowFlags();
        // Qt's window types share bits, so the type is compared whole under the mask; a bare test
        // for Qt::Tool would be nonzero for an ordinary window too.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(highScores(g)->minimumSize(), highScores(g)->maximumSize());
        QCOMPARE(highScores(g)->findChild<QLabel*>("Label2")->text(),
                 QString("This Sessions High Scores:"));
    }

    void labelFitsItsBox() {
        GameWindow g;
        g.key(Qt::Key_F2);
        g.playToTimeOut(nullptr);
        auto* label = highScores(g)->findChild<QLabel*>("Label2");
        const QString fault = textFitFault(label->font(), label->text(), label->rect());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString size = sizeFault(label->font(), designFont(8).pixelSize(), label->text(),
                                       label->rect(), label->rect());
        QVERIFY2(size.isEmpty(), qPrintable(size));
    }

    void okHidesAndReturnsTheFocusSoF2StartsTheNextGame() {
        GameWindow g;
        const QString bob = "Bob";
        g.key(Qt::Key_F2);
        g.playToTimeOut(&bob);
        QTest::mouseClick(highScores(g)->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        QVERIFY(!highScores(g)->isVisible());
        // The focus may return only after some events have run, so this check keeps retrying. It
        // matters because key() sends F2 straight to the panel, wherever the focus is.
        QTRY_COMPARE(QApplication::focusWidget(), g.panel());
        g.key(Qt::Key_F2);
        QVERIFY(g.form->raceState().running);

        g.playToTimeOut(nullptr);  // Cancel still adds a line, with an empty name
        // The line with the empty name is the start of Bob's line, so it sorts first although it
        // came later.
        QCOMPARE(g.highScoreLines(),
                 (QStringList{"0 0/4 and 0 out of 0 -- ", "0 0/4 and 0 out of 0 -- Bob"}));
    }

    void closeBoxDestroysTheListAndTheNextGameEndMakesItAnew() {
        GameWindow g;
        const QString first = "first", second = "second";
        g.key(Qt::Key_F2);
        g.playToTimeOut(&first);
        QPointer<Form4> old = highScores(g);
        old->close();
        // The QPointer turns null when the window is deleted, and the retry gives the event loop
        // time to do it.
        QTRY_VERIFY(old.isNull());
        g.key(Qt::Key_F2);
        g.playToTimeOut(&second);
        QCOMPARE(g.highScoreLines(), QStringList{"0 0/4 and 0 out of 0 -- second"});
    }

    void namesAreKeptExactlyAndShownAsPlainText() {
        GameWindow g;
        // The outer spaces would show trimming, the tag and entity any rich-text reading, and the
        // Hebrew and the joined flag any lost characters.
        const QString name =
            "  <b>x</b> &amp; \u05e9\u05dc\u05d5\u05dd \U0001F3F4\u200d\u2620\ufe0f ";
        g.key(Qt::Key_F2);
        g.playToTimeOut(&name);
        QCOMPARE(g.highScoreLines(), QStringList{"0 0/4 and 0 out of 0 -- " + name});
    }

    // A break in a name shows as a space, so one game's entry never looks like two.
    void oneGameShowsOnOneRow_data() {
        QTest::addColumn<QString>("breaks");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CRLF") << "\r\n";
        QTest::newRow("line separator") << "\u2028";
        QTest::newRow("paragraph separator") << "\u2029";
    }
    void oneGameShowsOnOneRow() {
        QFETCH(QString, breaks);
        GameWindow g;
        const QString plain = "Bob",
                      forged = "Anne" + breaks + "99 4/4 and 99 out of 99 -- Cheater";
        for (const QString* name : {&plain, &forged}) {
            g.key(Qt::Key_F2);
            g.playToTimeOut(name);
        }
        // Each break character becomes one space, so CRLF gives two.
        const QString spaces = QString(breaks.size(), ' ');
        QCOMPARE(g.highScoreLines(), (QStringList{"0 0/4 and 0 out of 0 -- Anne" + spaces +
                                                      "99 4/4 and 99 out of 99 -- Cheater",
                                                  "0 0/4 and 0 out of 0 -- Bob"}));
        auto* list = g.form->findChild<QListWidget*>("List2");
        // An entry drawn on two lines would be taller than Bob's.
        QCOMPARE(list->visualItemRect(list->item(0)).height(),
                 list->visualItemRect(list->item(1)).height());
    }

    void listOrderIsTheSameUnderEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("Swedish") << "sv_SE";
        QTest::newRow("Turkish") << "tr_TR";
    }
    void listOrderIsTheSameUnderEveryLocale() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        std::setlocale(LC_ALL, (locale + ".UTF-8").toLatin1());
        // Numbers compare as text, so 10 and 12 come before 2, and "1 " before "10" because a
        // space sorts before a digit. Names ignore case first, which puts "bob" before "Ian"; a
        // capital goes first only between otherwise equal names.
        const QStringList sorted = {
            "1 0/4 and 0 out of 4 -- z",        "10 2/4 and 40 out of 42 -- Ida",
            "12 0/4 and 3 out of 48 -- x",      "2 1/4 and 9 out of 9 -- Bob",
            "2 1/4 and 9 out of 9 -- bob",      "2 1/4 and 9 out of 9 -- Ian",
            "2 1/4 and 9 out of 9 -- \u00c5sa", "9 3/4 and 1 out of 39 -- Anne"};
        QStringList shuffled = sorted;
        // If the comparison took "Bob" and "bob" as equal, the stable sort would leave them in
        // this reversed order and the test would fail.
        std::reverse(shuffled.begin(), shuffled.end());
        std::stable_sort(shuffled.begin(), shuffled.end(), resultLineBefore);
        QCOMPARE(shuffled, sorted);
        // Both locale settings hold for the whole process and would otherwise carry over into
        // later tests.
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
    }

    void listKeepsTheLinesOfEveryGameInOrder() {
        GameWindow g;
        for (const QString name : {"mia", "Al", "al", "Zed"}) {
            g.key(Qt::Key_F2);
            g.playToTimeOut(&name);
        }
        // Plain code order would put "Zed" before "al" and "mia".
        QCOMPARE(g.highScoreLines(),
                 (QStringList{"0 0/4 and 0 out of 0 -- Al", "0 0/4 and 0 out of 0 -- al",
                              "0 0/4 and 0 out of 0 -- mia", "0 0/4 and 0 out of 0 -- Zed"}));
    }
};

QTEST_MAIN(HighScoresTest)
#include "HighScoresTest.moc"
