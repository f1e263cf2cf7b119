// SPDX-License-Identifier: MIT
#include <QDir>
#include <QProcess>
#include <QTest>

// The game started where no window can open: it must say so in one line and
// exit with status 1 by itself, neither dumping core nor dying of a signal.
class NoDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void oneLineAndStatusOne_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::newRow("no display at all") << ""
                                           << "";
        // Xvfb instances of other tests take the lowest free numbers, never this one.
        QTest::newRow("DISPLAY names no server") << "DISPLAY"
                                                 << ":58123";
        QTest::newRow("DISPLAY empty") << "DISPLAY"
                                       << "";
        QTest::newRow("Wayland display with no compositor") << "WAYLAND_DISPLAY"
                                                            << "wayland-58123";
    }
    void oneLineAndStatusOne() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QVERIFY(!QFile::exists("/tmp/.X11-unix/X58123"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        if (!variable.isEmpty()) env.insert(variable, value);
        env.insert("SDL_AUDIODRIVER", "dummy");

        QProcess game;
        game.setProcessEnvironment(env);
        game.start(BRELMOOR_GAME, {});
        QVERIFY(game.waitForFinished(20000));
        const QString err = QString::fromUtf8(game.readAllStandardError());
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(game.readAllStandardOutput()), QString());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.endsWith('\n'), qPrintable(err));
        QVERIFY2(err.startsWith("brelmoor: no display to open a window on ("), qPrintable(err));
        if (!variable.isEmpty())
            QVERIFY2(err.contains(variable + "=\"" + value + "\""), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "NoDisplayTest.moc"
