// SPDX-License-Identifier: MIT
#include "GameProcesses.h"

#include "FrameWatch.h"
#include "GameWatch.h"
#include "Measures.h"
#include "ScriptedPlayer.h"
#include "app/Program.h"

#include <QApplication>
#include <QTimer>

// As the game's main starts it, with a watch on the first frame.
int firstFrameProbe(int argc, char* argv[], int64_t since) {
    Program::setUpWindowSystem();
    QApplication app(argc, argv);
    Program program;
    // The empty `started` lets the first Paint event through, and exit(0) ends the loop once that
    // frame is reported.
    FrameWatch frames(program.window(), {}, [since](int64_t done) {
        bench::report("firstFrameMs", bench::ms(done - since));
        QCoreApplication::exit(0);
    });
    return app.exec();
}

int playSession(int argc, char* argv[]) {
    Program::setUpWindowSystem();
    QApplication app(argc, argv);
    Program program;
    GameWatch watch(program.window());
    ScriptedPlayer player(program.window(), watch);
    // A zero timer fires only once app.exec() runs the loop, so the script begins inside it.
    QTimer::singleShot(0, &player, &ScriptedPlayer::begin);
    const int status = app.exec();
    // Printed while `program` still lives, as the figures read the race state from its window.
    watch.printFigures();
    return status;
}
