// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>

// The game's sound folder, found from the running program's folder as the build laid them
// out (share/brelmoor/sounds beside bin/): right for the build tree and an installed tree,
// wherever moved, and never the working directory.
std::filesystem::path defaultSoundsDirectory();
// The General MIDI SoundFont chosen when the game was built.
std::filesystem::path defaultSoundFont();
// The module with the output, found the same way.
std::filesystem::path defaultMixerModule();

struct SoundSettings {
    std::filesystem::path soundsDirectory = defaultSoundsDirectory();
    std::filesystem::path soundFont = defaultSoundFont();
    std::filesystem::path mixerModule = defaultMixerModule();
    // How long the device stays open after the last sound: longer than the pause between
    // two cries, short enough for the sound server to let its device sleep soon after.
    std::chrono::milliseconds restAfter{1500};
};
