// SPDX-License-Identifier: MIT
#pragma once

#include "Measures.h"

#include <QEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QWidget>

#include <functional>

// Tells when a window's frames have been painted, seen from outside the window: a Paint
// event of the window starts a frame, and the frame is done when the event loop next
// gets to a call queued then, after the backing store has gone to the window system.
class FrameWatch : public QObject {
public:
    // `started` runs at the Paint event and tells whether `done` is wanted for this frame;
    // `done` gets the time the frame was done. Each frame reports once, whatever the number
    // of Paint events it holds.
    FrameWatch(QWidget& window, std::function<bool(const QPaintEvent&)> started,
               std::function<void(int64_t)> done)
        : started_(std::move(started)), done_(std::move(done)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || queued_) return false;
        if (started_ && !started_(static_cast<const QPaintEvent&>(*event))) return false;
        queued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                queued_ = false;
                done_(bench::nowNs());
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<bool(const QPaintEvent&)> started_;
    std::function<void(int64_t)> done_;
    bool queued_ = false;
};
