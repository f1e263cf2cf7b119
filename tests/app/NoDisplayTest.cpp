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
private slots:
    void oneLineAndStatusOne_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("no display at all") << QStringList{};
        // Xvfb instances of other tests take the lowest free numbers, never this one.
        QTest::newRow("DISPLAY names no server") << QStringList{"DISPLAY=:58123"};
        QTest::newRow("DISPLAY empty") << QStringList{"DISPLAY="};
        QTest::newRow("Wayland display, no runtime folder")
            << QStringList{"WAYLAND_DISPLAY=wayland-58123"};
        QTest::newRow("Wayland display with no compositor")
            << QStringList{"WAYLAND_DISPLAY=wayland-58123", "XDG_RUNTIME_DIR=runtime"};
        QTest::newRow("neither display leads anywhere") << QStringList{
            "WAYLAND_DISPLAY=wayland-58123", "DISPLAY=:58123", "XDG_RUNTIME_DIR=runtime"};
        // There the game asks Qt for XWayland first, then Wayland.
        QTest::newRow("GNOME, neither display leads anywhere")
            << QStringList{"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-58123",
                           "DISPLAY=:58123", "XDG_RUNTIME_DIR=runtime"};
        QTest::newRow("Wayland asked for, no compositor")
            << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=runtime"};
    }
    void oneLineAndStatusOne() {
        QFETCH(QStringList, settings);
        QVERIFY(!QFile::exists("/tmp/.X11-unix/X58123"));
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR",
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
        game.start(BRELMOOR_GAME, {});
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
                setting.section('=', 0, 0) + "=\"" + setting.section('=', 1) + "\"";
            QVERIFY2(err.contains(shown), qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "NoDisplayTest.moc"
