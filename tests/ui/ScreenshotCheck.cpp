// SPDX-License-Identifier: MIT
// Reads a screenshot of the main window's client area and says whether it
// shows the idle look or a running game, from its pixels alone.
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdio>
#include <cstring>

namespace {

const QColor white(255, 255, 255), tableRed(64, 0, 0), lineRed(255, 0, 0), blue(0, 0, 255);

struct Screenshot {
    QImage image;
    qreal scale;  // device pixels per designed pixel

    QColor at(qreal x, qreal y) const { return image.pixelColor(int(x * scale), int(y * scale)); }
    int count(const QRect& area, const QColor& colour) const {
        int n = 0;
        for (int y = int(area.top() * scale); y < int((area.bottom() + 1) * scale); ++y)
            for (int x = int(area.left() * scale); x < int((area.right() + 1) * scale); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
};

int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    failures += !ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || (std::strcmp(argv[2], "idle") && std::strcmp(argv[2], "running"))) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png idle|running\n", argv[0]);
        return 2;
    }
    QImage image(argv[1]);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const Screenshot shot{image, image.width() / 273.0};
    const bool running = !std::strcmp(argv[2], "running");
    const QRect course(2, 2, 196, 238);
    const QRect bannerAboveLine3(38, 88, 149, 34);

    std::printf("%s: %dx%d, scale %.2f\n", argv[1], image.width(), image.height(), shot.scale);
    expect(shot.at(5, 5) == white, "white course");
    expect(shot.at(96, 86) == tableRed && shot.at(80, 180) == tableRed, "dark-red table");
    expect(shot.at(102, 10) == lineRed, "red top checkpoint line");
    expect(shot.at(190, 124) == lineRed, "red right checkpoint line");
    expect(shot.at(102, 220) == lineRed, "red bottom checkpoint line");
    const int shipPixels = shot.count(course, blue);
    const int bannerPixels = shot.count(bannerAboveLine3, lineRed);
    std::printf("ship pixels %d, banner pixels %d\n", shipPixels, bannerPixels);
    if (running) {
        expect(shipPixels > 100 * shot.scale * shot.scale, "blue ship shown");
        expect(bannerPixels == 0, "no banner");
    } else {
        expect(shipPixels == 0, "no ship");
        expect(bannerPixels > 100 * shot.scale * shot.scale, "red banner shown");
    }
    return failures ? 1 : 0;
}
