// SPDX-License-Identifier: MIT
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Warnings;

// The sound files of one sounds directory by bare name, each read, checked and loaded
// once and kept while the output is open: the game sets its music file at every start
// and switches between two tunes. A file that cannot be played is remembered as such,
// so it is neither read nor warned about again. Used on the worker thread only.
class SoundBank {
public:
    SoundBank(std::filesystem::path directory, Warnings& warnings);

    // A checked MIDI file, or null when it cannot be played; the warning has been given.
    const std::vector<uint8_t>* music(const std::string& name);
    // A decoded WAV file, or null when it cannot be played; the warning has been given.
    Mix_Chunk* chunk(const std::string& name);
    std::filesystem::path pathOf(const std::string& name) const { return directory_ / name; }

private:
    struct FreeChunk {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };

    // The file's bytes, or nothing after a warning.
    std::optional<std::vector<uint8_t>> read(const std::string& name);
    std::optional<std::vector<uint8_t>> loadMusic(const std::string& name);
    Mix_Chunk* loadChunk(const std::string& name);
    void cannotPlay(const std::string& name, const std::string& why);

    std::filesystem::path directory_;
    Warnings& warnings_;
    std::map<std::string, std::optional<std::vector<uint8_t>>> music_;
    std::map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;
};
