// SPDX-License-Identifier: MIT
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The game's command line: --help and --version answer on stdout without a window, with or
// without a display; Qt's own options pass; anything else is refused in one line.
class CommandLineTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir runtime_;

    // A session with no display unless one is given, no sound card and no D-Bus session.
    QProcessEnvironment session(const QString& platform) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        env.insert("SDL_AUDIODRIVER", "dummy");
        return env;
    }

private slots:
    void answersAndRefusals_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString help = "Usage: brelmoor [--help | --version]\n";
        const QString version = "brelmoor " BRELMOOR_VERSION "\n";
        const QString refusal = "brelmoor: unknown argument \"%1\"; see brelmoor --help\n";
        QTest::newRow("--help, no display") << "" << QStringList{"--help"} << 0 << help << "";
        QTest::newRow("--version, no display")
            << "" << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("--version with a display")
            << "offscreen" << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("--help after Qt's options")
            << "" << QStringList{"-style", "Fusion", "--help"} << 0 << help << "";
        QTest::newRow("an unknown option")
            << "offscreen" << QStringList{"--fullscreen"} << 2 << "" << refusal.arg("--fullscreen");
        QTest::newRow("a word after Qt's options")
            << "offscreen"
            << QStringList{"-style", "Fusion", "-platform", "offscreen", "sailor.mid"} << 2 << ""
            << refusal.arg("sailor.mid");
        QTest::newRow("the first of two")
            << "offscreen" << QStringList{"-x", "-y"} << 2 << "" << refusal.arg("-x");
    }
    void answersAndRefusals() {
        QFETCH(QString, platform);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess game;
        game.setProcessEnvironment(session(platform));
        game.start(BRELMOOR_GAME, arguments);
        // The game never ends by itself once its window is up, so an end means no window.
        QVERIFY2(game.waitForFinished(20000), "the game opened its window");
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(game.readAllStandardError()), err);
        QCOMPARE(game.exitCode(), status);
        // The help is given by its first line, the version and the refusals whole.
        const QString printed = QString::fromUtf8(game.readAllStandardOutput());
        if (arguments.contains("--help"))
            QVERIFY2(printed.startsWith(out), qPrintable(printed));
        else
            QCOMPARE(printed, out);
    }

    // Qt's standard options still choose the platform and the style: with no display named
    // but -platform offscreen, the game comes up and stays up.
    void qtOptionsStillWork() {
        QProcess game;
        game.setProcessEnvironment(session(""));
        game.start(BRELMOOR_GAME, {"-platform", "offscreen", "-style", "Fusion"});
        QVERIFY(game.waitForStarted());
        const bool ended = game.waitForFinished(2000);
        const QString err = QString::fromUtf8(game.readAllStandardError());
        game.kill();
        game.waitForFinished();
        QVERIFY2(!ended, qPrintable("the game ended: " + err));
        QVERIFY2(!err.contains("unknown argument"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
