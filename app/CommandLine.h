// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The game takes no options of its own; it answers only the two that every desktop program
// answers, and refuses whatever else Qt has not taken as one of its standard options.

// If an argument is --help or --version, prints its text on stdout and returns the exit
// status: 0, or 1 when stdout cannot take the text (a full disk, a closed descriptor), said
// in one line on stderr. It needs no application object, so it answers with or without a
// display.
std::optional<int> answerHelpOrVersion(int argc, char* argv[]);

// Run on the arguments Qt's application object has left after taking its own: if any is
// left, names the first on stderr and returns true, and the game ends with status 2.
bool refuseOtherArguments(int argc, char* argv[]);
