// SPDX-License-Identifier: MIT
#pragma once

// Stops the ALSA library from writing its own error lines to stderr. On a machine
// without a sound card SDL tries ALSA, which writes a screenful; the sound's own single
// warning says what matters.
void quietenAlsa();
