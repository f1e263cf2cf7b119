// SPDX-License-Identifier: MIT
#pragma once

#include "sound/OutputModule.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class Warnings;

// The output's format, which the cry is decoded to and the synthesizer renders: signed
// 16-bit samples in the machine's byte order, interleaved stereo.
inline constexpr int outputRate = 44100;
inline constexpr int outputChannels = 2;

using Bytes = std::vector<uint8_t>;

// A WAV file's bytes decoded to the output's format, or why they cannot be played.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, Bytes& samples);

// The sound files by bare name, each read, checked and loaded once and kept while the device
// closes and opens again: the game sets its music file at every start. One that cannot be
// played is remembered as such. Worker thread only.
class SoundBank {
public:
    explicit SoundBank(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // The music's file checked, or the effect's decoded; null after a warning.
    std::shared_ptr<const Bytes> file(PlayerKind kind, const std::string& name, Warnings& warnings);

private:
    std::filesystem::path directory_;
    std::map<std::pair<PlayerKind, std::string>, std::shared_ptr<const Bytes>> files_;
};
