// SPDX-License-Identifier: MIT
#pragma once

#include "tools/Arrangement.h"

// The game music, sailor.mid.
Tune sailorsHornpipe();
// The music of the How to Play window, pirate.mid.
Tune drunkenSailor();
