// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// Outside text (a file name, an argument, a variable of the environment) as the game's
// messages show it: in quotes, with control characters, line and paragraph separators,
// bidirectional controls, quotes, backslashes and bytes that are not UTF-8 escaped as \xNN,
// so it can neither break nor reorder the line nor reach the terminal as a command; and past
// `shownBytes` cut at a character's end, with its length.
std::string quoted(const std::string& text, std::size_t shownBytes = 200);
