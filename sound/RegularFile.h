// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The sound opens regular files only: a named pipe or a device in place of a sound file
// would hold the opening or the reading for as long as nobody writes to it, and the
// sound thread with it.

// The bytes of a file, or why they could not be read.
struct FileBytes {
    std::vector<uint8_t> bytes;
    std::optional<std::string> fault;
};
// At most maxBytes from the start of the file; opening never blocks.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Why the path does not name a regular file, or nothing when it does; it is not opened.
std::optional<std::string> regularFileFault(const std::filesystem::path& path);
