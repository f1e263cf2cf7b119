// SPDX-License-Identifier: MIT
// Runs on a real Wayland compositor that leaves the title bar to the client (weston), through
// weston-test.sh: Qt then draws a title bar with a maximize button of its own.
#include "GameWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QWindow>

#include <unistd.h>

namespace {

// What the game says to the compositor and hears from it while it lives, as Wayland's own
// log of the connection (WAYLAND_DEBUG=client) writes it to stderr.
class ProtocolLog {
public:
    ProtocolLog() {
        file_.open();
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~ProtocolLog() { restore(); }

    QString text() {
        restore();
        QFile log(file_.fileName());
        log.open(QIODevice::ReadOnly);
        return QString::fromUtf8(log.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// Every size in the log that is larger than `frame` in either direction: the sizes the
// compositor configured and those of the buffers the game made.
QStringList largerThan(const QString& log, QSize frame) {
    static const QRegularExpression sizes(
        R"(xdg_toplevel@\d+\.configure\((\d+), (\d+),|create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+),)");
    QStringList larger;
    for (const QRegularExpressionMatch& m : sizes.globalMatch(log)) {
        const int width = (m.captured(1) + m.captured(3)).toInt();
        const int height = (m.captured(2) + m.captured(4)).toInt();
        if (width > frame.width() || height > frame.height()) larger << m.captured(0);
    }
    return larger;
}

}  // namespace

class WestonMaximizeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("wayland")); }

    // A click on the title bar's maximize button asks the compositor as this does. Its answer
    // is the whole screen; a window that keeps another size loses its connection, and Qt ends
    // the program.
    void aMaximizeRequestLeavesTheGameRunningAtItsSize() {
        GameWindow g;
        QWindow* window = g.form->windowHandle();
        for (int request = 0; request < 2; ++request) {
            window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
            QTRY_VERIFY(!g.form->isMaximized() && !(window->windowStates() & Qt::WindowMaximized));
            QTRY_COMPARE(g.form->size(), QSize(273, 243));
            QTRY_COMPARE(g.form->maximumSize(), QSize(273, 243));
            QCOMPARE(g.form->minimumSize(), QSize(273, 243));
        }
        // Still connected: the game starts, and the compositor hears one more frame.
        g.key(Qt::Key_F2);
        QVERIFY(g.form->raceState().running);
        g.form->repaint();
        QTest::qWait(200);
        QCOMPARE(g.form->size(), QSize(273, 243));
    }

    // The maximize button of Qt's title bar, on the main window and on How to Play: the
    // compositor hears the window take the request back, the window is restored to its size,
    // and it stays connected. weston answers with its whole work area and ends the connection
    // of a maximized window of another size, so one frame of that size is drawn; the log's
    // larger sizes are printed, not checked.
    void aMaximizeRequestLeavesNoWindowMaximized_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "Form1";
        QTest::newRow("How to Play") << "Form3";
    }
    void aMaximizeRequestLeavesNoWindowMaximized() {
        QFETCH(QString, window);
        GameWindow g;
        QWidget* shown = g.form.get();
        if (window == "Form3") {
            QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
            shown = g.form->findChild<QWidget*>("Form3");
            QVERIFY(QTest::qWaitForWindowExposed(shown));
        }
        const QSize size = shown->size();
        QTest::qWait(300);  // the first frames, drawn and committed
        const QSize frame = shown->frameGeometry().size();
        QWindow* handle = shown->windowHandle();
        ProtocolLog log;
        handle->setWindowStates(handle->windowStates() | Qt::WindowMaximized);
        QTRY_VERIFY(!shown->isMaximized() && !(handle->windowStates() & Qt::WindowMaximized));
        QTRY_COMPARE(shown->size(), size);
        QTest::qWait(300);
        const QString said = log.text();
        const qsizetype asked = said.lastIndexOf(".set_maximized()");
        QVERIFY2(asked >= 0, "no maximize request in the log");
        QVERIFY2(said.indexOf(".unset_maximized()", asked) > asked, "the window stays maximized");
        qInfo("frames larger than %dx%d: %s", frame.width(), frame.height(),
              qPrintable(largerThan(said, frame).join("; ")));
        QCOMPARE(shown->minimumSize(), size);
        QCOMPARE(shown->maximumSize(), size);
        // Still connected: the game starts.
        g.key(Qt::Key_F2);
        QVERIFY(g.form->raceState().running);
    }
};

QTEST_MAIN(WestonMaximizeTest)
#include "WestonMaximizeTest.moc"
