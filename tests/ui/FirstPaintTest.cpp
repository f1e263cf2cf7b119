// SPDX-License-Identifier: MIT
#include "ui/FirstPaint.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

namespace {

// Checks that afterFirstPaint runs its callback once, after the window has painted, and not at all
// if the window dies first. An event filter counts the paints, and the callback notes that count
// when it runs.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        // Lets the event through, so that the window still paints.
        return false;
    }
};

}  // namespace

// The game opens its sound once its main window has been painted.
class FirstPaintTest : public QObject {
    Q_OBJECT
private slots:
    void callsOnceAfterTheFirstFrameAndNeverBefore() {
        QWidget window;
        window.resize(100, 80);
        PaintCounter counter;
        window.installEventFilter(&counter);
        int calls = 0;
        int paintsBefore = 0;
        afterFirstPaint(window, [&] {
            ++calls;
            paintsBefore = counter.paints;
        });
        // Gives a callback queued too early its chance to run while the window is still hidden.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(calls, 1);
        QVERIFY(paintsBefore >= 1);
        // Later frames: once each has been painted, the loop runs anything it queued.
        const int paintsSoFar = counter.paints;
        window.repaint();
        window.hide();
        window.show();
        // At least two more paints are needed, one from the repaint and one from showing the
        // window again.
        QTRY_VERIFY(counter.paints > paintsSoFar + 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    void aWindowGoneBeforeItsFirstFrameCallsNothing() {
        int calls = 0;
        {
            QWidget window;
            afterFirstPaint(window, [&] { ++calls; });
        }
        // The window is already destroyed here; a call left in the queue would now show up in the
        // count.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }
};

QTEST_MAIN(FirstPaintTest)
#include "FirstPaintTest.moc"
