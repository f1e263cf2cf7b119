// SPDX-License-Identifier: MIT
// The bare references of the game bench, linked with Qt Widgets and the game's constants alone:
//   bare_reference --window SINCE_NS   a window of the game's size that paints once
//   bare_reference --texts SINCE_NS    the same with the main window's texts on labels and
//                                      buttons, in its fonts: what Qt's first text costs
//   bare_reference --timer MS          a precise QTimer at the movement tick for MS milliseconds
//   bare_reference --animate MS        that timer moving a circle of the ship's size in a
//                                      window of the game's size, repainting as the game does
//   bare_reference --idle MS           a window of the game's size left open and idle for MS
// Each prints "@name value" lines and exits.
#include "FrameWatch.h"
#include "Measures.h"
#include "race/CounterTexts.h"
#include "race/RaceState.h"
#include "race/RaceWindow.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bench;

// The main window's texts where it shows them, in pixels, with their font sizes.
void addTexts(QWidget& window) {
    struct Text {
        std::string text;
        QRect box;
        int pixels;
        bool button;
    };
    const CounterTexts counters = countersOf(RaceState{});
    const Text texts[] = {
        {"Start New      F2", {38, 88, 149, 73}, 32, false},
        {counters.time, {202, 2, 73, 15}, 11, false},
        {counters.laps, {204, 20, 73, 15}, 11, false},
        {counters.ars, {204, 38, 61, 15}, 11, false},
        {"Exit", {204, 216, 69, 27}, 11, true},
        {"New (F2)", {204, 130, 69, 27}, 11, true},
        {"How to Play", {204, 160, 69, 27}, 11, true},
        {"About", {204, 188, 69, 27}, 11, true},
    };
    for (const Text& t : texts) {
        const QString text = QString::fromStdString(t.text);
        QWidget* widget = t.button ? static_cast<QWidget*>(new QPushButton(text, &window))
                                   : new QLabel(text, &window);
        QFont font({"MS Sans Serif", "Liberation Sans"});
        font.setPixelSize(t.pixels);
        widget->setFont(font);
        widget->setGeometry(t.box);
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setWordWrap(true);
    }
}

int window(int argc, char* argv[], int64_t since, bool withTexts) {
    QApplication app(argc, argv);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(Form1::clientSize);
    if (withTexts) addTexts(window);
    FrameWatch frames(window, {}, [since](int64_t done) {
        report("firstFrameMs", ms(done - since));
        // Shortly after, as the game's figure is read after its start-up work.
        QTimer::singleShot(200, [] {
            report("peakKiB", double(peakResidentKiB()));
            QCoreApplication::exit(0);
        });
    });
    window.show();
    return app.exec();
}

// A window of the game's size with a circle of the ship's size in it, 19 by 17 pixels,
// moved by two thirds of a pixel a tick as the ship at its slowest.
class Circle : public QWidget {
public:
    Circle() {
        setAutoFillBackground(true);
        resize(Form1::clientSize);
    }
    void step() {
        const QRect old = dirty();
        x_ = x_ > 180 ? 10 : x_ + 2.0 / 3.0;
        update(old);
        update(dirty());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::blue);
        painter.drawEllipse(QRectF(x_, 100, 19, 17));
    }

private:
    QRect dirty() const { return QRectF(x_, 100, 19, 17).toAlignedRect().adjusted(-1, -1, 1, 1); }
    qreal x_ = 10;
};

int timer(int argc, char* argv[], int durationMs, bool animate) {
    QApplication app(argc, argv);
    std::unique_ptr<Circle> circle;
    if (animate) {
        circle = std::make_unique<Circle>();
        circle->show();
    }
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(movementTickMs);
    std::vector<double> intervals;
    int64_t last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const int64_t now = nowNs();
        intervals.push_back(ms(now - last));
        last = now;
        if (circle) circle->step();
    });
    // A coarse single shot of a minute could end up to 5 % late.
    QTimer::singleShot(durationMs, Qt::PreciseTimer, &app, [] { QCoreApplication::exit(0); });
    const double cpuBefore = cpuSeconds();
    const int64_t start = nowNs();
    last = start;
    tick.start();
    app.exec();
    const double wall = double(nowNs() - start) / 1e9;
    report("ticks", double(intervals.size()));
    reportSpread("interval", spreadOf(intervals));
    report("cpuShare", (cpuSeconds() - cpuBefore) / wall);
    report("peakKiB", double(peakResidentKiB()));
    return 0;
}

int idle(int argc, char* argv[], int durationMs) {
    QApplication app(argc, argv);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(Form1::clientSize);
    window.show();
    QTimer::singleShot(durationMs, Qt::PreciseTimer, &app, [] { QCoreApplication::exit(0); });
    app.exec();
    report("peakKiB", double(peakResidentKiB()));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0)
        return window(argc, argv, std::atoll(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--texts") == 0)
        return window(argc, argv, std::atoll(argv[2]), true);
    if (argc == 3 && std::strcmp(argv[1], "--timer") == 0)
        return timer(argc, argv, std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--animate") == 0)
        return timer(argc, argv, std::atoi(argv[2]), true);
    if (argc == 3 && std::strcmp(argv[1], "--idle") == 0)
        return idle(argc, argv, std::atoi(argv[2]));
    std::fprintf(stderr,
                 "usage: bare_reference --window|--texts SINCE_NS | --timer|--animate|--idle MS\n");
    return 2;
}
