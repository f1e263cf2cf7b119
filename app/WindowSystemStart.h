// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

#include <memory>

// Raises the soft limit of open files to the hard one, as many programs do: the window
// system's libraries take descriptors of their own, and GLib aborts with a trap when it
// gets none. If even the hard limit is too low for the game, says so in one line on
// stderr and exits with status 1.
void raiseFileLimit();

// Raises the soft limit of address space to the hard one, and under a limit keeps malloc to
// one arena, so that what the game takes is what it uses. Below what the game needs, the
// libraries it loads fail at random places, some of them with a crash; says so in one line
// on stderr and exits with status 1 instead.
void checkAddressSpace();

// Raises the soft limit on processes to the hard one, then starts, all at once, as many
// threads as a game runs, and ends them again. Under a limit on processes (`ulimit -u`) that
// leaves fewer, Qt's accessibility bridge would wait for ever for its D-Bus thread, with no
// window; the player gets one line and exit status 1 instead.
void checkThreadRoom();

// Makes the application object, which connects to the display. Without a display to open
// a window on, Qt would print several lines and abort with a core dump; the player gets one
// line naming the display asked for and exit status 1 instead. `argc` is the caller's, and
// must outlive the application.
std::unique_ptr<QApplication> startWindowSystem(int& argc, char* argv[]);
