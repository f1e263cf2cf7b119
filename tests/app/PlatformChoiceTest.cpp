// SPDX-License-Identifier: MIT
#include "app/PlatformChoice.h"

#include <QTest>

#include <vector>

// Which platform the game asks Qt for: XWayland in a GNOME session that offers it, unless the
// user chose a platform; Qt's own choice everywhere else.
class PlatformChoiceTest : public QObject {
    Q_OBJECT
private slots:
    // The first six columns follow the field order of the braced argument that platformFor()
    // builds, and the last is the expected answer. An empty answer means that Qt keeps its own
    // choice.
    void platformFor_data() {
        QTest::addColumn<QByteArray>("currentDesktop");
        QTest::addColumn<QByteArray>("sessionDesktop");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("platformOption");
        QTest::addColumn<QByteArray>("chosen");
        // Qt tries the entries of such a list from left to right, so Wayland remains the fallback
        // when the X11 plugin cannot start.
        const QByteArray x11 = "xcb;wayland";
        QTest::newRow("GNOME on Wayland with XWayland")
            << QByteArray("GNOME") << QByteArray("gnome") << QByteArray(":0")
            << QByteArray("wayland-0") << QByteArray() << false << x11;
        // The session name here is not GNOME's, so the answer has to come from one entry of the
        // colon-separated list. Comparing the whole value with "GNOME" would fail this row.
        QTest::newRow("Ubuntu's GNOME, named in a list")
            << QByteArray("ubuntu:GNOME") << QByteArray("ubuntu") << QByteArray(":0")
            << QByteArray("wayland-0") << QByteArray() << false << x11;
        // With the current desktop empty, the lower-case session name must be enough. The display
        // numbers differ from the other rows because only their presence counts.
        QTest::newRow("GNOME named by the session alone")
            << QByteArray() << QByteArray("gnome") << QByteArray(":1")
            << QByteArray("wayland-1") << QByteArray() << false << x11;
        QTest::newRow("GNOME Classic")
            << QByteArray("GNOME-Classic:GNOME") << QByteArray("gnome-classic")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << false << x11;
        // Apart from the platform this equals the first row, so the user's setting alone turns the
        // answer from the list to empty.
        QTest::newRow("the user chose Wayland")
            << QByteArray("GNOME") << QByteArray("gnome") << QByteArray(":0")
            << QByteArray("wayland-0") << QByteArray("wayland") << false << QByteArray();
        // Even a choice of xcb gives an empty answer: returning the list would add a Wayland
        // fallback to what the user asked for.
        QTest::newRow("the user chose X11")
            << QByteArray("GNOME") << QByteArray("gnome") << QByteArray(":0")
            << QByteArray("wayland-0") << QByteArray("xcb") << false << QByteArray();
        QTest::newRow("the user chose with -platform")
            << QByteArray("GNOME") << QByteArray("gnome") << QByteArray(":0")
            << QByteArray("wayland-0") << QByteArray() << true << QByteArray();
        // An empty display stands for a session that offers no XWayland, so asking for xcb first
        // would be pointless.
        QTest::newRow("GNOME without XWayland")
            << QByteArray("GNOME") << QByteArray("gnome") << QByteArray()
            << QByteArray("wayland-0") << QByteArray() << false << QByteArray();
        QTest::newRow("GNOME on X11")
            << QByteArray("GNOME") << QByteArray("gnome-xorg") << QByteArray(":0")
            << QByteArray() << QByteArray() << false << QByteArray();
        // Both displays are present, as in the first row; only the desktop's names keep the list
        // from being chosen.
        QTest::newRow("KDE Plasma on Wayland")
            << QByteArray("KDE") << QByteArray("plasmawayland") << QByteArray(":0")
            << QByteArray("wayland-0") << QByteArray() << false << QByteArray();
        QTest::newRow("sway")
            << QByteArray("sway") << QByteArray("sway") << QByteArray(":0")
            << QByteArray("wayland-1") << QByteArray() << false << QByteArray();
        QTest::newRow("no desktop named")
            << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
            << QByteArray() << false << QByteArray();
    }

    void platformFor() {
        QFETCH(QByteArray, currentDesktop);
        QFETCH(QByteArray, sessionDesktop);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, platform);
        QFETCH(bool, platformOption);
        QFETCH(QByteArray, chosen);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it. The braces fill the fields by position, and neighbouring byte arrays
        // swapped by mistake would still compile.
        QCOMPARE(::platformFor({currentDesktop, sessionDesktop, display, waylandDisplay, platform,
                                platformOption}),
                 chosen);
    }

    // The command line's -platform, with one dash or two, leaves the environment alone.
    void choosePlatformReadsTheCommandLine_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("set");
        // The first argument is the program's name, as in a real argv. The second column is what
        // QT_QPA_PLATFORM must hold after the call.
        QTest::newRow("no option") << QByteArrayList{"brelmoor"} << QByteArray("xcb;wayland");
        QTest::newRow("-platform") << QByteArrayList{"brelmoor", "-platform", "wayland"}
                                   << QByteArray();
        QTest::newRow("--platform") << QByteArrayList{"brelmoor", "--platform", "wayland"}
                                    << QByteArray();
        QTest::newRow("another option") << QByteArrayList{"brelmoor", "-style", "Fusion"}
                                        << QByteArray("xcb;wayland");
    }

    void choosePlatformReadsTheCommandLine() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, set);
        // These settings describe GNOME on Wayland with XWayland, where the list would be chosen,
        // so the command line decides the outcome of each row.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("DISPLAY", ":0");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        // All rows share one process. Without this, the value set by the "no option" row would
        // still be there for the "-platform" row, which expects none.
        qunsetenv("QT_QPA_PLATFORM");
        std::vector<char*> argv;
        // The pointers lead into the byte arrays of the local list, so that list must stay alive
        // and unchanged until the call returns.
        for (QByteArray& argument : arguments) argv.push_back(argument.data());
        choosePlatform(static_cast<int>(argv.size()), argv.data());
        // An unset variable reads as a null byte array, which compares equal to an empty one, so
        // the rows with an empty expectation also cover a variable that was never set.
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), set);
    }
};

// No application object is made, so the test needs no display, and changing the environment cannot
// disturb a platform already loaded.
QTEST_APPLESS_MAIN(PlatformChoiceTest)
#include "PlatformChoiceTest.moc"
