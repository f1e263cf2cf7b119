// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Why a Standard MIDI File cannot be played as repeating music, or nothing when it can.
//
// FluidSynth accepts any bytes when the music is loaded and only parses them when it
// plays; a file it cannot parse, or one that lasts no time at all, then makes it retry
// the file forever inside the audio callback, writing an error line each time. So the
// music is checked here first, with the same rules FluidSynth reads it by, and with two
// of our own: the music must hold a note and must last longer than an instant.
std::optional<std::string> midiFault(std::span<const uint8_t> bytes);
