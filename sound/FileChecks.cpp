// SPDX-License-Identifier: MIT
#include "sound/FileChecks.h"

#include <algorithm>
#include <string_view>

namespace {

bool named(std::span<const uint8_t> bytes, std::size_t at, std::string_view name) {
    return bytes.size() >= at + name.size() &&
           std::equal(name.begin(), name.end(), bytes.begin() + long(at));
}

uint32_t littleEndian(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

// SDL reads the chunks up to the sound data, and makes room for each chunk's claimed
// length before it reads it: a few bytes claiming gigabytes would take them, only for SDL
// to find the file too short.
std::optional<std::string> wavFault(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return "the file is empty";
    if (!named(bytes, 0, "RIFF") || !named(bytes, 8, "WAVE")) return "not a WAV file";
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t length = littleEndian(bytes.subspan(at + 4, 4));
        if (length > bytes.size() - at - 8) return "the file ends inside a chunk";
        if (named(bytes, at, "data")) break;
        at += 8 + std::size_t(length) + (length & 1);
    }
    return std::nullopt;
}

// A SoundFont is a RIFF file of form "sfbk".
std::optional<std::string> soundFontFault(std::span<const uint8_t> start) {
    if (!named(start, 0, "RIFF") || !named(start, 8, "sfbk")) return "not a SoundFont";
    return std::nullopt;
}
