// SPDX-License-Identifier: MIT
#pragma once

// The game's three sounds, by the bare file names its players take.
namespace SoundFile {
inline constexpr const char* gameMusic = "sailor.mid";
inline constexpr const char* howToPlayMusic = "pirate.mid";
inline constexpr const char* cry = "Arg.wav";
}  // namespace SoundFile
