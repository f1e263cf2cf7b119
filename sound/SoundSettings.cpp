// SPDX-License-Identifier: MIT
#include "sound/SoundSettings.h"

#include <system_error>

namespace {

// Follows the link to the running program and folds any ".." in the result: /opt/bin/game with
// ../share gives /opt/share. An unreadable link gives an empty path, which SoundBank refuses as
// not absolute.
std::filesystem::path besideProgram(const std::filesystem::path& relative) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / relative).lexically_normal();
}

}  // namespace

std::filesystem::path defaultSoundsDirectory() { return besideProgram(BRELMOOR_SOUNDS_FOLDER); }

std::filesystem::path defaultSoundFont() { return BRELMOOR_SOUNDFONT; }

std::filesystem::path defaultMixerModule() { return besideProgram(BRELMOOR_MIXER_MODULE); }
