// SPDX-License-Identifier: MIT
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

// The game's command line: --help and --version answer on stdout without a window, with or
// without a display, and fail in one line where stdout cannot take the answer; Qt's own
// options pass; anything else is refused in one line.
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
        // Where stdout goes: "" a pipe the test reads, a file's name, or "closed".
        QTest::addColumn<QString>("output");
        const QString help = "Usage: brelmoor [--help | --version]\n";
        const QString version = "brelmoor " BRELMOOR_VERSION "\n";
        const QString refusal = "brelmoor: unknown argument \"%1\"; see brelmoor --help\n";
        QTest::newRow("--help, no display") << "" << QStringList{"--help"} << 0 << help << ""
                                            << "";
        QTest::newRow("--version, no display")
            << "" << QStringList{"--version"} << 0 << version << ""
            << "";
        QTest::newRow("--version with a display")
            << "offscreen" << QStringList{"--version"} << 0 << version << ""
            << "";
        QTest::newRow("--help after Qt's options")
            << "" << QStringList{"-style", "Fusion", "--help"} << 0 << help << ""
            << "";
        QTest::newRow("an unknown option") << "offscreen" << QStringList{"--fullscreen"} << 2 << ""
                                           << refusal.arg("--fullscreen") << "";
        QTest::newRow("a word after Qt's options")
            << "offscreen"
            << QStringList{"-style", "Fusion", "-platform", "offscreen", "sailor.mid"} << 2 << ""
            << refusal.arg("sailor.mid") << "";
        QTest::newRow("the first of two")
            << "offscreen" << QStringList{"-x", "-y"} << 2 << "" << refusal.arg("-x") << "";
        // Outside text reaches the terminal quoted: neither a line of its own nor a colour.
        QTest::newRow("a forged warning and an escape")
            << "offscreen"
            << QStringList{"x\nbrelmoor: sound: forged; playing without sound\n\x1b[31mRED"} << 2
            << ""
            << refusal.arg("x\\x0abrelmoor: sound: forged; playing without sound\\x0a\\x1b[31mRED")
            << "";
        // Nor can it turn the line around or break it where the terminal shows it.
        QTest::newRow("a right-to-left override and a line separator")
            << "offscreen" << QStringList{QString("x\u202e--help\u2028y")} << 2 << ""
            << refusal.arg("x\\xe2\\x80\\xae--help\\xe2\\x80\\xa8y") << "";
        const QString bulk(100000, 'a');
        QTest::newRow("100 kB") << "offscreen" << QStringList{bulk} << 2 << ""
                                << "brelmoor: unknown argument \"" + bulk.left(200) +
                                       "\"... (100000 bytes); see brelmoor --help\n"
                                << "";
        // As coreutils do: an answer that did not reach stdout fails, and says why.
        const QString unwritten = "brelmoor: cannot write the %1 to standard output: %2\n";
        for (const auto& [argument, what] :
             {std::pair{"--help", "help"}, std::pair{"--version", "version"}}) {
            QTest::addRow("%s to a full disk", argument)
                << "" << QStringList{argument} << 1 << ""
                << unwritten.arg(what, "No space left on device") << "/dev/full";
            QTest::addRow("%s with stdout closed", argument)
                << "" << QStringList{argument} << 1 << ""
                << unwritten.arg(what, "Bad file descriptor") << "closed";
        }
    }
    void answersAndRefusals() {
        QFETCH(QString, platform);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, output);
        QProcess game;
        game.setProcessEnvironment(session(platform));
        if (output == "closed")
            game.setChildProcessModifier([] { close(STDOUT_FILENO); });
        else if (!output.isEmpty())
            game.setStandardOutputFile(output);
        game.start(BRELMOOR_GAME, arguments);
        // The game never ends by itself once its window is up, so an end means no window.
        QVERIFY2(game.waitForFinished(20000), "the game opened its window");
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(game.readAllStandardError()), err);
        QCOMPARE(game.exitCode(), status);
        // The help is given by its first line, the version and the refusals whole.
        const QString printed = QString::fromUtf8(game.readAllStandardOutput());
        if (arguments.contains("--help") && !out.isEmpty())
            QVERIFY2(printed.startsWith(out), qPrintable(printed));
        else
            QCOMPARE(printed, out);
    }

    // The soft limit of open files is raised to the hard one; a hard limit too low for the
    // game is named in one line, where GLib would trap.
    void fileLimit_data() {
        QTest::addColumn<int>("soft");
        QTest::addColumn<int>("hard");
        QTest::newRow("soft 8, hard 8: too few") << 8 << 8;
        QTest::newRow("soft 47, hard 47: too few") << 47 << 47;
        QTest::newRow("soft 8, hard 4096: raised") << 8 << 4096;
    }
    void fileLimit() {
        QFETCH(int, soft);
        QFETCH(int, hard);
        QProcess game;
        game.setProcessEnvironment(session("offscreen"));
        game.setChildProcessModifier([soft, hard] {
            const rlimit files{rlim_t(soft), rlim_t(hard)};
            setrlimit(RLIMIT_NOFILE, &files);
        });
        game.start(BRELMOOR_GAME, {});
        QVERIFY(game.waitForStarted());
        constexpr int filesNeeded = 48;
        if (hard < filesNeeded) {
            QVERIFY2(game.waitForFinished(20000), "the game opened its window");
            QCOMPARE(game.exitStatus(), QProcess::NormalExit);
            QCOMPARE(game.exitCode(), 1);
            QCOMPARE(QString::fromUtf8(game.readAllStandardError()),
                     QString("brelmoor: only %1 files may be open at once (ulimit -n), and the "
                             "game needs %2\n")
                         .arg(hard)
                         .arg(filesNeeded));
            return;
        }
        const bool ended = game.waitForFinished(2000);
        QFile limits(QString("/proc/%1/limits").arg(game.processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QString table = QString::fromUtf8(limits.readAll());
        game.kill();
        game.waitForFinished();
        QVERIFY2(!ended, qPrintable("the game ended: " + game.readAllStandardError()));
        static const QRegularExpression openFiles("Max open files +(\\d+) +(\\d+)");
        const QRegularExpressionMatch match = openFiles.match(table);
        QVERIFY2(match.hasMatch(), qPrintable(table));
        QCOMPARE(match.captured(1).toInt(), hard);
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
