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

// The checks of the sound files and their names before SDL or FluidSynth sees them: each
// says why the file or name is refused, or nothing when it passes.

// Only a bare name is looked up in the sounds directory, so no caller reaches another file.
std::optional<std::string> bareNameFault(const std::string& fileName);

// At most maxBytes from the start of a regular file, or why they cannot be read. Opening never
// blocks: a named pipe or a device would hold the sound's thread while nobody wrote to it.
struct FileBytes {
    std::vector<uint8_t> bytes;
    std::optional<std::string> fault;
};
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// In words of ours, before SDL's WAV reader makes room for what the file claims.
std::optional<std::string> wavFault(std::span<const uint8_t> bytes);
// The game's cry lasts a second; one of minutes is no cry, and at the output's rate would
// take hundreds of megabytes.
constexpr double longestCrySeconds = 10;
std::optional<std::string> cryLengthFault(double seconds);

constexpr std::size_t soundFontHeaderSize = 12;
std::optional<std::string> soundFontFault(std::span<const uint8_t> start);
