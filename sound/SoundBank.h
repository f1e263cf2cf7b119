// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Warnings;

// The output's format, which the cry is decoded to and the synthesizer renders: signed
// 16-bit samples in the machine's byte order, interleaved stereo.
inline constexpr int outputRate = 44100;
inline constexpr int outputChannels = 2;

using Samples = std::vector<uint8_t>;

// A WAV file's bytes decoded to the output's format, with no device open, or why they
// cannot be played.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, Samples& samples);

// The sound files of one sounds directory by bare name, each read, checked and loaded once
// and kept through every opening of the device: the game sets its music file at every
// start. A file that cannot be played is remembered as such, and neither read nor warned
// about again. Worker thread only.
class SoundBank {
public:
    explicit SoundBank(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // A checked MIDI file, or null after a warning.
    const std::vector<uint8_t>* music(const std::string& name, Warnings& warnings);
    // A WAV file decoded to the output's format, or null after a warning; whatever plays it
    // holds its samples.
    std::shared_ptr<const Samples> cry(const std::string& name, Warnings& warnings);
    std::filesystem::path pathOf(const std::string& name) const { return directory_ / name; }

private:
    // The file's bytes, or nothing after a warning.
    std::optional<std::vector<uint8_t>> read(const std::string& name, Warnings& warnings);
    void cannotPlay(const std::string& name, const std::string& why, Warnings& warnings);

    std::filesystem::path directory_;
    std::map<std::string, std::optional<std::vector<uint8_t>>> music_;
    std::map<std::string, std::shared_ptr<const Samples>> cries_;
};
