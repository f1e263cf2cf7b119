// SPDX-License-Identifier: MIT
// Reads a screenshot of the main window's client area and says whether it shows the idle
// look or a running game, or one of the How to Play window and says whether its text can be
// read, from their pixels alone, whatever the desktop's theme.
#include "WindowChecks.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

using namespace CourseColours;

int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    failures += !ok;
}

// The How to Play window: its text, dark on the grey panel.
int checkHowToPlay(const Pixels& shot) {
    const QRect text(16, 10, 241, 71);
    const int dark = shot.countDark(text);
    std::printf("dark text pixels %d, panel luminance %d\n", dark, luminance(shot.at(10, 40)));
    expect(shot.at(10, 40) == QColor(192, 192, 192), "grey panel");
    expect(dark > 1000 * shot.scale * shot.scale, "dark text on the panel");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* const modes[] = {"idle", "running", "how-to-play"};
    if (argc != 3 || std::none_of(std::begin(modes), std::end(modes),
                                  [&](const char* m) { return !std::strcmp(argv[2], m); })) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png idle|running|how-to-play\n", argv[0]);
        return 2;
    }
    QImage image(argv[1]);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const Pixels shot(image, image.width() / 273.0);
    std::printf("%s: %dx%d, scale %.2f\n", argv[1], image.width(), image.height(), shot.scale);
    if (!std::strcmp(argv[2], "how-to-play")) return checkHowToPlay(shot);
    const bool running = !std::strcmp(argv[2], "running");
    const QRect course(2, 2, 196, 238);
    const QRect bannerAboveLine3(38, 88, 149, 34);

    expect(shot.at(5, 5) == white, "white course");
    expect(shot.at(96, 86) == tableRed && shot.at(80, 180) == tableRed, "dark-red table");
    expect(shot.at(102, 10) == lineRed, "red top checkpoint line");
    expect(shot.at(190, 124) == lineRed, "red right checkpoint line");
    expect(shot.at(102, 220) == lineRed, "red bottom checkpoint line");
    const QPointF inked[] = {{40, 124}, {0, 100}, {100, 0}, {200, 100}, {100, 242}, {76, 100}};
    int lightest = 0;
    for (const QPointF& p : inked) lightest = std::max(lightest, luminance(shot.at(p.x(), p.y())));
    std::printf("walls, finish line and table outline: luminance at most %d\n", lightest);
    expect(lightest < 100, "black walls, finish line and table outline");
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
