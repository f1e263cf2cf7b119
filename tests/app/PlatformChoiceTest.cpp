// SPDX-License-Identifier: MIT
#include "app/PlatformChoice.h"

#include <QTest>

#include <vector>

// Which platform the game asks Qt for: XWayland where the Wayland compositor leaves the title
// bars to the program and XWayland is there, unless the user chose a platform; Qt's own choice
// everywhere else.
class PlatformChoiceTest : public QObject {
    Q_OBJECT
private:
    // Runs the game's choice with these arguments, and gives what it set.
    static QByteArray chosenFor(QByteArrayList arguments) {
        // Both variables belong to the whole process, and an earlier row may have set them. With
        // them cleared first, what is read afterwards can only come from this call, and an old
        // choice cannot pass for the user's own.
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("GDK_BACKEND");
        std::vector<char*> argv;
        // The pointers lead into the byte arrays of the by-value parameter, so they hold until
        // this function returns. The loop takes references because pointers into copies would
        // dangle.
        for (QByteArray& argument : arguments) argv.push_back(argument.data());
        choosePlatform(static_cast<int>(argv.size()), argv.data());
        // An unset variable comes back as a null array, which compares equal to the empty one that
        // the rows use for "left alone".
        return qgetenv("QT_QPA_PLATFORM");
    }

private slots:
    // These rows test the decision alone, with every input given as a value, so no compositor or
    // environment is involved. An empty result means that Qt's own choice stands.
    void platformFor_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("platformOption");
        QTest::addColumn<WaylandTitleBars>("titleBars");
        QTest::addColumn<QByteArray>("chosen");
        // Qt tries the names in such a list in order, so Wayland remains the fallback when xcb
        // cannot start.
        const QByteArray x11 = "xcb;wayland";
        const auto programs = WaylandTitleBars::programs;
        QTest::newRow("title bars left to the program, with XWayland (mutter, weston)")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << false << programs
            << x11;
        QTest::newRow("the same on another display") << QByteArray(":1") << QByteArray("wayland-1")
                                                     << QByteArray() << false << programs << x11;
        QTest::newRow("the user chose Wayland")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland") << false
            << programs << QByteArray();
        // Even a choice of X11 gives an empty result: the user's value is left as it is, not
        // replaced by the list with its fallback.
        QTest::newRow("the user chose X11")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("xcb") << false << programs
            << QByteArray();
        QTest::newRow("the user chose with -platform")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << true << programs
            << QByteArray();
        QTest::newRow("title bars left to the program, without XWayland")
            << QByteArray() << QByteArray("wayland-0") << QByteArray() << false << programs
            << QByteArray();
        QTest::newRow("an X11 session") << QByteArray(":0") << QByteArray() << QByteArray() << false
                                        << WaylandTitleBars::noAnswer << QByteArray();
        QTest::newRow("the compositor's own title bars (KWin, sway)")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << false
            << WaylandTitleBars::compositors << QByteArray();
        // Silence counts as no reason to switch: with the same displays as the first row, only the
        // missing answer turns "xcb;wayland" into nothing.
        QTest::newRow("a compositor that does not answer")
            << QByteArray(":0") << QByteArray("wayland-0") << QByteArray() << false
            << WaylandTitleBars::noAnswer << QByteArray();
    }

    void platformFor() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, platform);
        QFETCH(bool, platformOption);
        QFETCH(WaylandTitleBars, titleBars);
        QFETCH(QByteArray, chosen);
        // The leading :: is needed because this slot has the same name and would hide the function
        // under test. The first three fields are all byte arrays, so swapping two would still
        // compile.
        QCOMPARE(::platformFor({display, waylandDisplay, platform, platformOption, titleBars}),
                 chosen);
    }

    // Run on weston, which leaves the title bars to the program: the command line's
    // -platform, with one dash or two, leaves the environment alone.
    void choosePlatformReadsTheCommandLine_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("set");
        QTest::newRow("no option") << QByteArrayList{"brelmoor"} << QByteArray("xcb;wayland");
        // The result is empty, not "wayland": the option's value is not copied into the variable.
        QTest::newRow("-platform")
            << QByteArrayList{"brelmoor", "-platform", "wayland"} << QByteArray();
        QTest::newRow("--platform")
            << QByteArrayList{"brelmoor", "--platform", "wayland"} << QByteArray();
        QTest::newRow("another option")
            << QByteArrayList{"brelmoor", "-style", "Fusion"} << QByteArray("xcb;wayland");
    }

    void choosePlatformReadsTheCommandLine() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, set);
        // Without an X display the choice would be empty, and the rows expecting "xcb;wayland"
        // would fail. WAYLAND_DISPLAY comes from the environment the test was started in.
        qputenv("DISPLAY", ":0");
        QCOMPARE(chosenFor(arguments), set);
    }

    // The compositor's answer decides, whatever the session is named.
    void choosePlatformAsksTheCompositor_data() {
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionDesktop");
        QTest::addColumn<QByteArray>("set");
        // Qt Test calls this once before the first row runs, so it reads the name before any row
        // replaces it.
        const QByteArray weston = qgetenv("WAYLAND_DISPLAY");
        QTest::newRow("weston, no session named")
            << weston << QByteArray() << QByteArray("xcb;wayland");
        QTest::newRow("weston, a session named ubuntu alone")
            << weston << QByteArray("ubuntu") << QByteArray("xcb;wayland");
        QTest::newRow("a socket where no compositor listens")
            << QByteArray("brelmoor-no-compositor") << QByteArray() << QByteArray();
    }

    void choosePlatformAsksTheCompositor() {
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionDesktop);
        QFETCH(QByteArray, set);
        const QByteArray weston = qgetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":0");
        qputenv("WAYLAND_DISPLAY", waylandDisplay);
        qunsetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_SESSION_DESKTOP", sessionDesktop);
        const QByteArray chosen = chosenFor({"brelmoor"});
        // Put back before the comparisons, since a failing QCOMPARE returns at once and would
        // leave the next row with the wrong compositor.
        qputenv("WAYLAND_DISPLAY", weston);
        QCOMPARE(chosen, set);
        // Through XWayland, the GTK theme reads the desktop's settings on Wayland.
        QCOMPARE(qgetenv("GDK_BACKEND"), set.isEmpty() ? QByteArray() : QByteArray("wayland"));
    }
};

// No application object is made: Qt reads QT_QPA_PLATFORM while constructing one, so the choice
// has to work before that.
QTEST_APPLESS_MAIN(PlatformChoiceTest)
#include "PlatformChoiceTest.moc"
