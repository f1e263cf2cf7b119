// SPDX-License-Identifier: MIT
#pragma once

#include "text/Quoted.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The checks of the sound files and their names, before SDL or FluidSynth sees them.

// Why a file name is not a bare name of a file in the sounds directory, or nothing when
// it is one: only such a name is looked up, so no caller can reach another file.
std::optional<std::string> bareNameFault(const std::string& fileName);

// Only regular files are opened: a named pipe or a device in place of a sound file would
// hold the opening or the reading, and the sound's thread with it, for as long as nobody
// writes to it.
struct FileBytes {
    std::vector<uint8_t> bytes;
    std::optional<std::string> fault;  // why they could not be read
};
// At most maxBytes from the start of the file; opening never blocks.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);
// Why the path does not name a regular file, or nothing when it does; it is not opened.
std::optional<std::string> regularFileFault(const std::filesystem::path& path);

// Why the bytes are not a WAV file, or nothing when they may be one; SDL_mixer's own
// error would say it in its words ("Mix_LoadWAV_RW with NULL src" for an empty file).
std::optional<std::string> wavFault(std::span<const uint8_t> bytes);
// The game's cry lasts a second; one that lasts minutes is no cry, and converted to the
// output's rate would take hundreds of megabytes.
constexpr double longestCrySeconds = 10;
// Why a cry of this length is refused, or nothing when it is short enough.
std::optional<std::string> cryLengthFault(double seconds);

// Why a file starting with these bytes is not a SoundFont, or nothing when it may be one.
std::optional<std::string> soundFontFault(std::span<const uint8_t> start);
// As many bytes as soundFontFault looks at.
constexpr std::size_t soundFontHeaderSize = 12;
