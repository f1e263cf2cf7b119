// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "ui/Form4.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// Puts names into the prompt by paste, key and mouse, and follows them from the field to the
// high-score list. Each test hands an action to whenPromptOpens and then calls runToTimeOut, whose
// last tick opens the prompt and returns only after the action has closed it; so the action may
// capture locals by reference, and its findings are checked afterwards. The expected line is this
// text for a game without a checkpoint, followed by the name. The last test instead passes a
// checkpoint and sends keys to the main window behind the prompt.
const QString noResult = "0 0/4 and 0 out of 0 -- ";

// What a screen reader reads for the list's one line.
QString readFirstLine(const GameWindow& g) {
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(g.form->findChild<QListWidget*>("List2"));
    // The children need not all be rows, so the first one with the list item role is taken. With
    // no interface or no row the result is empty and the caller's comparison fails.
    for (int i = 0; list && i < list->childCount(); ++i)
        if (list->child(i)->role() == QAccessible::ListItem)
            return list->child(i)->text(QAccessible::Name);
    return {};
}

QPushButton* button(QInputDialog& prompt, QDialogButtonBox::StandardButton which) {
    return prompt.findChild<QDialogButtonBox*>()->button(which);
}

// Some rows below use fixed counts: 601 characters must fit and 1101 must reach the limit. The
// limit can therefore move only between those two without changing the rows.
constexpr int nameLimit = Form4::nameLimit;

// Characters, ASCII and beyond, as many as asked for.
QString longName(int length) {
    // Each character here is a single UTF-16 unit, so size() counts characters and the cut can't
    // split one.
    const QString piece = "Ahoy \u00e9\u4e16\u05e9 ";
    QString name;
    while (name.size() < length) name += piece;
    // For a length of 1024, 114 pieces of 9 units make 1026, and the last 2 are cut.
    name.truncate(length);
    return name;
}

}  // namespace

class NamePromptTest : public QObject {
    Q_OBJECT
private slots:
    // Pasted into the prompt's field, as a long or odd name would arrive, and taken with Enter.
    // Line and paragraph breaks show as spaces, as the prompt shows them; a NUL is dropped.
    void anyNameIsKeptAndShownExactly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("at the limit") << longName(nameLimit) << longName(nameLimit);
        // Both names repeat the same piece from the start, so the long one cut at the limit equals
        // the short one.
        QTest::newRow("a megabyte, cut at the limit") << longName(1 << 20) << longName(nameLimit);
        const QString controls =
            QString("a\tb") + QChar(1) + QChar(0x1b) + QChar(0x7f) + QChar(0x200b) + "c";
        QTest::newRow("control characters") << controls << controls;
        // The NULs are added as QChar because one inside a literal would end the text there.
        QTest::newRow("NULs, dropped") << QString("a") + QChar(0) + "b" + QChar(0) + QChar(0) + "c"
                                       << "abc";
        // Each break character gives one space, so the CRLF between b and c gives two. The "\ff"
        // is a form feed followed by the letter f.
        QTest::newRow("line breaks")
            << QString("a\nb\r\nc\rd\ve\ff") + QChar(0x85) + "g\u2028h\u2029i"
            << "a b  c d e f g h i";
        const QString rightToLeft =
            "\u05e9\u05dc\u05d5\u05dd \u202eabc\u202c "
            "\u0645\u0631\u062d\u0628\u0627 1 2";
        QTest::newRow("right to left") << rightToLeft << rightToLeft;
        const QString emoji =
            "\U0001F3F4\u200d\u2620\ufe0f \U0001F44B\U0001F3FD "
            "\U0001F1F3\U0001F1F4 \U0001F468\u200d\U0001F469\u200d"
            "\U0001F467";
        QTest::newRow("emoji") << emoji << emoji;
        // Besides the tags, the %1 would show a name passed through QString::arg as a pattern, and
        // "\\n" is a backslash and an n, not a line break.
        const QString markup =
            "<b>bold</b> &amp; <img src=x onerror=alert(1)> "
            "<script>x()</script> %1 %s \\n";
        QTest::newRow("markup") << markup << markup;
        // A name of spaces must be neither trimmed nor treated as empty.
        QTest::newRow("only spaces") << "   "
                                     << "   ";
    }
    void anyNameIsKeptAndShownExactly() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        GameWindow g;
        g.key(Qt::Key_F2);
        QString inField;
        GameWindow::whenPromptOpens([&](QInputDialog& prompt) {
            QGuiApplication::clipboard()->setText(name);
            auto* field = prompt.findChild<QLineEdit*>();
            // The paste arrives as one edit, so the field has to cut the whole name at once.
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            inField = field->text();
            QTest::keyClick(field, Qt::Key_Return);
        });
        g.runToTimeOut();
        // The field still holds the line breaks; they become spaces only in the list. left()
        // counts UTF-16 units, which is enough here because the names over the limit come from
        // longName.
        QVERIFY(inField == name.left(nameLimit).remove(QChar(0)));
        QCOMPARE(g.highScoreLines().size(), 1);
        QVERIFY(g.highScoreLines().first() == noResult + shown);
        QVERIFY(readFirstLine(g) == noResult + shown);
    }

    // The limit counts characters: an emoji is one, though it takes two UTF-16 units, and a
    // cut keeps whole characters, a letter with its accents, an emoji with its joined parts,
    // unless one letter's accents alone are over the limit.
    void theLimitCountsWholeCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        const QString pirate = "🏴‍☠️";  // four characters, one flag
        const auto times = [](const QString& piece, int count) { return piece.repeated(count); };
        const QString emoji = "😀";
        QTest::newRow("1024 emoji") << times(emoji, nameLimit) << times(emoji, nameLimit);
        QTest::newRow("2000 emoji") << times(emoji, 2000) << times(emoji, nameLimit);
        // These are 601 characters but 1201 UTF-16 units, so a limit of 1024 counted in units
        // would wrongly cut them.
        QTest::newRow("a and 600 emoji") << "a" + times(emoji, 600) << "a" + times(emoji, 600);
        QTest::newRow("a and 1100 emoji")
            << "a" + times(emoji, 1100) << "a" + times(emoji, nameLimit - 1);
        QTest::newRow("a megabyte of emoji") << times(emoji, 1 << 19) << times(emoji, nameLimit);
        // Two places are left and the flag needs four, so it is dropped whole.
        QTest::newRow("a flag across the limit")
            << times("a", nameLimit - 2) + pirate << times("a", nameLimit - 2);
        // 300 flags are 1200 characters; with a limit of 1024, 256 whole flags fit.
        QTest::newRow("flags to the limit") << times(pirate, 300) << times(pirate, nameLimit / 4);
        // One place is left, too few for the letter with its accent, so both go and no bare letter
        // stays.
        QTest::newRow("an accent across the limit")
            << times("a", nameLimit - 1) + "é" << times("a", nameLimit - 1);
        // Dropping this letter whole would leave nothing, so here the cut falls among its accents:
        // the letter and limit - 1 of them stay.
        QTest::newRow("one letter with more marks than the limit")
            << "a" + times("\u0301", 2000) << "a" + times("\u0301", nameLimit - 1);
    }
    void theLimitCountsWholeCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        GameWindow g;
        g.key(Qt::Key_F2);
        QString pasted, afterTyping;
        GameWindow::whenPromptOpens([&](QInputDialog& prompt) {
            QGuiApplication::clipboard()->setText(name);
            auto* field = prompt.findChild<QLineEdit*>();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            pasted = field->text();
            // At the limit, a key typed at the start changes nothing.
            QTest::keyClick(field, Qt::Key_Home);
            QTest::keyClicks(field, "x");
            afterTyping = field->text();
            QTest::keyClick(field, Qt::Key_Return);
        });
        g.runToTimeOut();
        QVERIFY(pasted == kept);
        // toUcs4 counts an emoji as one, where size() would count two. A name cut short of the
        // limit, as before the flag, still has room for the x.
        if (kept.toUcs4().size() == nameLimit)
            QVERIFY(afterTyping == kept);
        else
            QVERIFY(afterTyping == "x" + kept);
        // The list keeps the name as it was, with no "?" for half a character.
        QCOMPARE(g.highScoreLines().size(), 1);
        QVERIFY(g.highScoreLines().first() == noResult + afterTyping);
        // No name in the rows contains a question mark, so one in the line would come from a
        // damaged character.
        QVERIFY(!g.highScoreLines().first().contains('?'));
    }

    // However the prompt is left, the game's line is added; only OK or Enter keep the name.
    void everyWayOutOfThePromptAddsTheLine_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("name");
        QTest::newRow("Enter") << "Enter"
                               << "Anne";
        QTest::newRow("OK") << "OK"
                            << "Anne";
        QTest::newRow("Cancel") << "Cancel"
                                << "";
        QTest::newRow("Escape") << "Escape"
                                << "";
        QTest::newRow("close box") << "close"
                                   << "";
    }
    void everyWayOutOfThePromptAddsTheLine() {
        QFETCH(QString, way);
        QFETCH(QString, name);
        GameWindow g;
        g.key(Qt::Key_F2);
        GameWindow::whenPromptOpens([&](QInputDialog& prompt) {
            // The name is typed whichever way is tested, so the rows with an empty name show that
            // leaving without OK or Enter discards it.
            QTest::keyClicks(prompt.findChild<QLineEdit*>(), "Anne");
            if (way == "Enter") QTest::keyClick(&prompt, Qt::Key_Return);
            if (way == "OK")
                QTest::mouseClick(button(prompt, QDialogButtonBox::Ok), Qt::LeftButton);
            if (way == "Cancel")
                QTest::mouseClick(button(prompt, QDialogButtonBox::Cancel), Qt::LeftButton);
            if (way == "Escape") QTest::keyClick(&prompt, Qt::Key_Escape);
            if (way == "close") prompt.close();
        });
        g.runToTimeOut();
        QCOMPARE(g.highScoreLines(), QStringList{noResult + name});
    }

    // Keys go through the window system, as a player's would, so modality applies.
    void keysAtTheMainWindowWhileThePromptIsOpenChangeNothing() {
        GameWindow g;
        QWindow* window = g.form->windowHandle();
        QTest::keyClick(window, Qt::Key_F2);
        QVERIFY(g.form->raceState().running);
        // The same path steers while no prompt is open.
        QTest::keyClick(window, Qt::Key_Up);
        // This proves that keys sent this way do arrive; otherwise the test could pass because
        // they went nowhere.
        QCOMPARE(g.form->raceState().upSpeed, int16_t(10));
        g.passFirstCheckpoint();
        QCOMPARE(g.form->raceState().quarter, int16_t(1));

        RaceState atPrompt;
        bool unchanged = false, stillOpen = false;
        // Not empty at first, so the check for an empty field fails if the prompt never opened.
        QString inField = "?";
        size_t calls = 0;
        GameWindow::whenPromptOpens([&](QInputDialog& prompt) {
            // Ending the game changes the state, so the values to compare with are taken only once
            // the prompt is open.
            atPrompt = g.form->raceState();
            calls = g.log.size();
            for (int round = 0; round < 20; ++round)
                for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                                  Qt::Key_Space, Qt::Key_F2, Qt::Key_Return, Qt::Key_Escape,
                                  Qt::Key_Tab, Qt::Key_A, Qt::Key_Z})
                    QTest::keyClick(window, k);
            // An arrow key that got through would change the speeds, and F2 would start a new
            // game. The log size shows any new call to the players.
            unchanged = g.form->raceState() == atPrompt && g.log.size() == calls;
            // Return or Escape reaching the prompt would have closed it, and A or Z would show up
            // in its field.
            stillOpen = prompt.isVisible();
            inField = prompt.findChild<QLineEdit*>()->text();
            prompt.findChild<QLineEdit*>()->setText("Ida");
            prompt.accept();
        });
        g.runToTimeOut();
        QVERIFY(unchanged);
        QVERIFY(stillOpen);
        QCOMPARE(inField, QString());
        QVERIFY(!atPrompt.running);
        // The 1/4 is the checkpoint passed before the time ran out, so the keys left the result as
        // it was.
        QCOMPARE(g.highScoreLines(), QStringList{"0 1/4 and 0 out of 1 -- Ida"});
    }
};

// The class with Q_OBJECT is in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(NamePromptTest)
#include "NamePromptTest.moc"
