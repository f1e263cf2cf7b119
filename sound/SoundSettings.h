// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>

// The game's sound folder, found from the running program's folder as it was laid out
// at build time (share/brelmoor/sounds beside bin/ unless the install folders were
// chosen otherwise): right for the build tree and for an installed tree alike, wherever
// it was moved, and never the working directory.
std::filesystem::path defaultSoundsDirectory();
// The General MIDI SoundFont chosen when the game was built.
std::filesystem::path defaultSoundFont();
// The module with the output, in the same way beside the bin/ folder.
std::filesystem::path defaultMixerModule();

struct SoundSettings {
    std::filesystem::path soundsDirectory = defaultSoundsDirectory();
    std::filesystem::path soundFont = defaultSoundFont();
    std::filesystem::path mixerModule = defaultMixerModule();
    // How long the output keeps its device after the last sound has ended: long enough
    // for the pause between two cries of a game, short enough that the sound server can
    // let its device sleep soon after.
    std::chrono::milliseconds restAfter{1500};
};
