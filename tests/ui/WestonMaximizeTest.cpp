// SPDX-License-Identifier: MIT
// Runs on a real Wayland compositor that leaves the title bar to the client (weston, or mutter
// with the game forced to Wayland), through weston-test.sh: Qt would then draw a title bar with
// a maximize button of its own, and the game's windows draw their own instead.
#include "GameWindow.h"
#include "race/SoundFiles.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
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

// A window of the game, opened as a player opens it.
QWidget* openWindow(GameWindow& g, const QString& name) {
    if (name == "Form3") QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
    if (name == "Form2") QTest::mouseClick(g.control("Command2"), Qt::LeftButton);
    if (name == "Form4") g.playToTimeOut(nullptr);
    QWidget* shown = name == "Form1" ? g.form.get() : g.form->findChild<QWidget*>(name);
    if (shown && !QTest::qWaitForWindowExposed(shown)) return nullptr;
    QTest::qWait(300);  // the first frames, drawn and committed
    return shown;
}

// Where the maximize button of Qt's title bar is, from the window's top right corner: its
// bar is 30 pixels high, and the button's middle 40 pixels in from the frame's right edge.
QPoint maximizePlace(const QWidget* window) { return {window->width() - 40, 15}; }

}  // namespace

class WestonMaximizeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("wayland")); }

    // Every window draws its title bar itself: Qt draws no frame of its own around it, and
    // the client area keeps its designed size under the bar.
    void everyWindowDrawsItsOwnTitleBar_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("client");
        QTest::newRow("main window") << "Form1" << QSize(273, 243);
        QTest::newRow("How to Play") << "Form3" << QSize(273, 111);
        QTest::newRow("About") << "Form2" << QSize(194, 107);
        QTest::newRow("high scores") << "Form4" << QSize(277, 96);
    }
    void everyWindowDrawsItsOwnTitleBar() {
        QFETCH(QString, window);
        QFETCH(QSize, client);
        GameWindow g;
        QWidget* shown = openWindow(g, window);
        QVERIFY(shown);
        QCOMPARE(shown->frameGeometry().size(), shown->size());
        QVERIFY(shown->windowHandle()->flags() & Qt::FramelessWindowHint);
        QCOMPARE(shown->contentsRect().size(), client);
        auto* bar = shown->findChild<QWidget*>("TitleBar");
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, 0, shown->width(), shown->contentsRect().top()));
        // The controls lie in the client area, under the bar.
        for (QWidget* control : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != bar)
                QVERIFY2(control->y() >= bar->height(), qPrintable(control->objectName()));
    }

    // The name prompt, modal and laid out by Qt, draws its own bar too, with its field under it.
    void theNamePromptDrawsItsOwnTitleBar() {
        GameWindow g;
        bool checked = false;
        GameWindow::whenPromptOpens([&](QInputDialog& prompt) {
            checked = QTest::qWaitForWindowExposed(&prompt);
            QTest::qWait(300);
            auto* bar = prompt.findChild<QWidget*>("TitleBar");
            checked = checked && prompt.frameGeometry().size() == prompt.size() && bar &&
                      bar->isVisible() && prompt.contentsRect().top() == bar->height() &&
                      prompt.findChild<QLineEdit*>()->y() >= bar->height();
            prompt.reject();
        });
        g.runToTimeOut();
        QVERIFY(checked);
    }

    // A click where Qt's bar has its maximize button lands on the caption of the game's own:
    // the compositor hears no request to maximize, minimize or close, no configure or buffer
    // is larger than the window, and the window keeps its size and state.
    void aClickAtTheMaximizePlaceChangesNothing_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "Form1";
        QTest::newRow("How to Play") << "Form3";
        QTest::newRow("About") << "Form2";
        QTest::newRow("high scores") << "Form4";
    }
    void aClickAtTheMaximizePlaceChangesNothing() {
        QFETCH(QString, window);
        GameWindow g;
        QWidget* shown = openWindow(g, window);
        QVERIFY(shown);
        const QSize size = shown->size();
        ProtocolLog log;
        QTest::mouseClick(shown->windowHandle(), Qt::LeftButton, {}, maximizePlace(shown));
        QTest::qWait(300);
        const QString said = log.text();
        for (const char* request : {".set_maximized()", ".set_minimized()", ".destroy()"})
            QVERIFY2(!said.contains(request), request);
        const QStringList larger = largerThan(said, size);
        QVERIFY2(larger.isEmpty(), qPrintable(larger.join("; ")));
        QVERIFY(shown->isVisible() && !shown->isMaximized() && !shown->isMinimized());
        QCOMPARE(shown->size(), size);
    }

    // The buttons of the game's bar act as a window system's would: the close box sends the
    // same close event (How to Play's puts the game music back), minimize asks the compositor.
    void theTitleBarsButtonsAct_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("fromRight");  // the button's middle, from the window's right edge
        QTest::newRow("How to Play's close box") << "Form3" << 14;
        QTest::newRow("About's close box") << "Form2" << 14;
        QTest::newRow("main window's minimize") << "Form1" << 60;
    }
    void theTitleBarsButtonsAct() {
        QFETCH(QString, window);
        QFETCH(int, fromRight);
        GameWindow g;
        QPointer<QWidget> shown = openWindow(g, window);
        QVERIFY(shown);
        g.log.clear();
        ProtocolLog log;
        QTest::mouseClick(shown->windowHandle(), Qt::LeftButton, {},
                          QPoint(shown->width() - fromRight, 12));
        if (window == "Form1") {
            // xdg-shell tells a window nothing of its being minimized.
            QTest::qWait(300);
            QVERIFY2(log.text().contains(".set_minimized()"), "no minimize request");
            return;
        }
        QTRY_VERIFY(!shown);  // the close box destroys a tool window
        if (window == "Form3")
            QCOMPARE(g.log,
                     (std::vector<std::string>{"music.StopPlayback", std::string("music.SetFile ") +
                                                                         SoundFile::gameMusic}));
    }

    // A program's own maximize request, as Qt's title bar would make it. The compositor's answer
    // is the whole screen; a window that keeps another size loses its connection, and Qt ends
    // the program.
    void aMaximizeRequestLeavesTheGameRunningAtItsSize() {
        GameWindow g;
        QWindow* window = g.form->windowHandle();
        // The designed client area, under the window's own title bar.
        const QSize held = QSize(273, 243).grownBy(g.form->contentsMargins());
        for (int request = 0; request < 2; ++request) {
            window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
            QTRY_VERIFY(!g.form->isMaximized() && !(window->windowStates() & Qt::WindowMaximized));
            QTRY_COMPARE(g.form->size(), held);
            QTRY_COMPARE(g.form->maximumSize(), held);
            QCOMPARE(g.form->minimumSize(), held);
            QCOMPARE(g.form->contentsRect().size(), QSize(273, 243));
        }
        // Still connected: the game starts, and the compositor hears one more frame.
        g.key(Qt::Key_F2);
        QVERIFY(g.form->raceState().running);
        g.form->repaint();
        QTest::qWait(200);
        QCOMPARE(g.form->size(), held);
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
