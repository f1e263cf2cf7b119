// SPDX-License-Identifier: MIT
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Warnings;

// The mixer's format, which the cry is decoded to: signed 16-bit samples in the machine's
// byte order, interleaved stereo, the layout the synthesizer renders.
inline constexpr int outputRate = 44100;
inline constexpr int outputChannels = 2;

// A WAV file's bytes decoded to the mixer's format into samples, with no device open, or
// why they cannot be played.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, std::vector<uint8_t>& samples);

// The sound files of one sounds directory by bare name, each read, checked and loaded once
// and kept through every opening of the device: the game sets its music file at every
// start. A file that cannot be played is remembered as such, and neither read nor warned
// about again. Worker thread only.
class SoundBank {
public:
    explicit SoundBank(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // A checked MIDI file, or null after a warning.
    const std::vector<uint8_t>* music(const std::string& name, Warnings& warnings);
    // A WAV file decoded to the mixer's format, with no device open, or null after a warning;
    // whatever plays it holds its samples.
    std::shared_ptr<const Mix_Chunk> chunk(const std::string& name, Warnings& warnings);
    std::filesystem::path pathOf(const std::string& name) const { return directory_ / name; }

private:
    // SDL_mixer's own loader needs an open device: this chunk owns its samples.
    struct Decoded {
        std::vector<uint8_t> samples;
        Mix_Chunk chunk{};
    };

    // The file's bytes, or nothing after a warning.
    std::optional<std::vector<uint8_t>> read(const std::string& name, Warnings& warnings);
    std::optional<std::vector<uint8_t>> loadMusic(const std::string& name, Warnings& warnings);
    std::shared_ptr<Decoded> loadChunk(const std::string& name, Warnings& warnings);
    void cannotPlay(const std::string& name, const std::string& why, Warnings& warnings);

    std::filesystem::path directory_;
    std::map<std::string, std::optional<std::vector<uint8_t>>> music_;
    std::map<std::string, std::shared_ptr<Decoded>> chunks_;
};
