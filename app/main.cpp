// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/WindowSystemStart.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = answerHelpOrVersion(argc, argv)) return *answered;
    raiseFileLimit();
    checkAddressSpace();
    checkThreadRoom();
    Program::setUpWindowSystem();
    const std::unique_ptr<QApplication> app = startWindowSystem(argc, argv);
    if (refuseOtherArguments(argc, argv)) return 2;
    Program program;
    const int status = app->exec();
    // Exit never waits on sound. A sound thread stuck in a system call may hold locks that
    // the exit handlers of its libraries need, so the program then leaves without them.
    if (!program.closeSound()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
