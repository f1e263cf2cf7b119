// SPDX-License-Identifier: MIT
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The game started where no window can open: it must say so in one line of its own and exit
// with status 1 by itself, neither dumping core nor dying of a signal, whichever platform
// plugins are installed (Qt's Wayland plugin and the Wayland library print lines of their own).
class NoDisplayTest : public QObject {
    Q_OBJECT
private:
    // Control characters as the game's messages show them.
    static QString escaped(const QString& text) {
        QString shown;
        for (const QChar c : text)
            shown += c.unicode() < 0x20 ? QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0')) : c;
        return shown;
    }

private slots:
    void oneLineAndStatusOne_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("asked");
        QTest::newRow("no display at all") << QStringList{} << QStringList{} << "";
        // Xvfb instances of other tests take the lowest free numbers, never this one.
        QTest::newRow("DISPLAY names no server")
            << QStringList{"DISPLAY=:58123"} << QStringList{} << "";
        QTest::newRow("DISPLAY empty") << QStringList{"DISPLAY="} << QStringList{} << "";
        QTest::newRow("Wayland display, no runtime folder")
            << QStringList{"WAYLAND_DISPLAY=wayland-58123"} << QStringList{} << "";
        QTest::newRow("Wayland display with no compositor")
            << QStringList{"WAYLAND_DISPLAY=wayland-58123", "XDG_RUNTIME_DIR=runtime"}
            << QStringList{} << "";
        QTest::newRow("neither display leads anywhere")
            << QStringList{"WAYLAND_DISPLAY=wayland-58123", "DISPLAY=:58123",
                           "XDG_RUNTIME_DIR=runtime"}
            << QStringList{} << "";
        // There the game asks Qt for XWayland first, then Wayland.
        QTest::newRow("GNOME, neither display leads anywhere")
            << QStringList{"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-58123",
                           "DISPLAY=:58123", "XDG_RUNTIME_DIR=runtime"}
            << QStringList{} << "";
        QTest::newRow("Wayland asked for, no compositor")
            << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=runtime"} << QStringList{}
            << "";
        // The display asked for by Qt's options is named, before the environment.
        QTest::newRow("-display names no server")
            << QStringList{"DISPLAY=:58124"} << QStringList{"-display", ":58123"}
            << "(-display \":58123\", DISPLAY=";
        QTest::newRow("-platform names no platform")
            << QStringList{} << QStringList{"-platform", "nonsense"}
            << "(-platform \"nonsense\", DISPLAY=";
        // Outside text is quoted: a newline cannot forge a second line, nor an escape reach the
        // terminal.
        QTest::newRow("DISPLAY with a newline and an escape")
            << QStringList{"DISPLAY=:58123\nbrelmoor: forged\x1b[31m"} << QStringList{} << "";
    }
    void oneLineAndStatusOne() {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QString, asked);
        QVERIFY(!QFile::exists("/tmp/.X11-unix/X58123"));
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR",
                                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
            env.remove(name);
        for (const QString& setting : settings) {
            const QString name = setting.section('=', 0, 0), value = setting.section('=', 1);
            env.insert(name, value == "runtime" ? runtime.path() : value);
        }
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");

        QProcess game;
        game.setProcessEnvironment(env);
        game.start(BRELMOOR_GAME, arguments);
        QVERIFY(game.waitForFinished(20000));
        const QString err = QString::fromUtf8(game.readAllStandardError());
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(game.readAllStandardOutput()), QString());
        QVERIFY2(err.count('\n') == 1 && err.endsWith('\n'), qPrintable(err));
        QVERIFY2(err.startsWith("brelmoor: no display to open a window on ("), qPrintable(err));
        for (const QString& setting : settings) {
            if (setting.startsWith("XDG_")) continue;
            const QString shown =
                setting.section('=', 0, 0) + "=\"" + escaped(setting.section('=', 1)) + "\"";
            QVERIFY2(err.contains(shown), qPrintable(err));
        }
        QVERIFY2(err.contains(asked), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "NoDisplayTest.moc"
