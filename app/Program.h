// SPDX-License-Identifier: MIT
#pragma once

#include "sound/Sound.h"
#include "ui/Form1.h"

#include <memory>

// What the game's main makes once the application object exists, in its order: the
// application's names, the fonts' loading, the sound and the main window, shown. The
// game bench starts the game through it too, so it measures the same start.
class Program {
public:
    // Settings the window system reads when the application object is made, and the
    // sound server when the sound opens.
    static void setUpWindowSystem();

    Program();

    Form1& window() { return *form_; }

    // Closes the sound, waiting for its thread no longer than a player would notice;
    // false when the thread was left behind, stuck in a system call.
    bool closeSound();

private:
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Form1> form_;
};
