// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

// share/brelmoor/sounds beside the bin/ folder of the running program: right for the
// build tree and for an installed tree alike, and never the working directory.
std::filesystem::path defaultSoundsDirectory();
// The General MIDI SoundFont chosen when the game was built.
std::filesystem::path defaultSoundFont();
// The module with the output, in the same way beside the bin/ folder.
std::filesystem::path defaultMixerModule();

struct SoundSettings {
    std::filesystem::path soundsDirectory = defaultSoundsDirectory();
    std::filesystem::path soundFont = defaultSoundFont();
    std::filesystem::path mixerModule = defaultMixerModule();
};
