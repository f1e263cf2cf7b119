// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The checks of a file's first bytes, made before a library is given the whole file.

// Why the bytes are not a WAV file, or nothing when they may be one; SDL_mixer's own
// error would say it in its words ("Mix_LoadWAV_RW with NULL src" for an empty file).
std::optional<std::string> wavFault(std::span<const uint8_t> bytes);

// Why a file starting with these bytes is not a SoundFont, or nothing when it may be one.
std::optional<std::string> soundFontFault(std::span<const uint8_t> start);
// As many bytes as soundFontFault looks at.
constexpr std::size_t soundFontHeaderSize = 12;
