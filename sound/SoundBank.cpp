// SPDX-License-Identifier: MIT
#include "sound/SoundBank.h"

#include "sound/MidiFile.h"
#include "sound/SoundFileChecks.h"
#include "sound/Warnings.h"

namespace {

// Far above any of the game's files, and low enough that a wrong file cannot eat memory.
constexpr std::size_t largestSoundFile = 64u << 20;

}  // namespace

const std::vector<uint8_t>* SoundBank::music(const std::string& name, Warnings& warnings) {
    auto known = music_.find(name);
    if (known == music_.end()) {
        known = music_.emplace(name, loadMusic(name, warnings)).first;
    }
    return known->second ? &*known->second : nullptr;
}

std::shared_ptr<const Mix_Chunk> SoundBank::chunk(const std::string& name, Warnings& warnings) {
    auto known = chunks_.find(name);
    if (known == chunks_.end()) {
        known = chunks_.emplace(name, loadChunk(name, warnings)).first;
    }
    if (!known->second) return nullptr;
    return {known->second, &known->second->chunk};
}

std::optional<std::vector<uint8_t>> SoundBank::read(const std::string& name, Warnings& warnings) {
    // A relative directory would be read from the working directory, which is never ours.
    if (!directory_.is_absolute()) {
        warnings.warn("the sounds directory " + quoted(directory_) +
                      " is not an absolute path; playing without sound files");
        return std::nullopt;
    }
    FileBytes file = readRegularFile(pathOf(name), largestSoundFile + 1);
    if (!file.fault && file.bytes.size() > largestSoundFile) {
        file.fault = "the file is larger than 64 MiB";
    }
    if (file.fault) {
        warnings.warn("cannot open " + quoted(pathOf(name)) + ": " + *file.fault +
                      "; playing without it");
        return std::nullopt;
    }
    return std::move(file.bytes);
}

std::optional<std::vector<uint8_t>> SoundBank::loadMusic(const std::string& name,
                                                         Warnings& warnings) {
    auto bytes = read(name, warnings);
    if (!bytes) return std::nullopt;
    if (auto fault = midiFault(*bytes)) {
        cannotPlay(name, *fault, warnings);
        return std::nullopt;
    }
    return bytes;
}

std::shared_ptr<SoundBank::Decoded> SoundBank::loadChunk(const std::string& name,
                                                         Warnings& warnings) {
    const auto bytes = read(name, warnings);
    if (!bytes) return nullptr;
    auto decoded = std::make_shared<Decoded>();
    if (auto fault = decodeCry(*bytes, decoded->samples)) {
        cannotPlay(name, *fault, warnings);
        return nullptr;
    }
    decoded->chunk =
        Mix_Chunk{0, decoded->samples.data(), Uint32(decoded->samples.size()), MIX_MAX_VOLUME};
    return decoded;
}

// SDL's WAV reader, as SDL_mixer's loader uses, and its converter to the mixer's format.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes,
                                     std::vector<uint8_t>& samples) {
    if (auto fault = wavFault(bytes)) return fault;
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_AudioCVT convert{};
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &wavFormat, &data,
                        &length) ||
        SDL_BuildAudioCVT(&convert, wavFormat.format, wavFormat.channels, wavFormat.freq,
                          AUDIO_S16SYS, outputChannels, outputRate) < 0) {
        if (data) SDL_FreeWAV(data);
        return "its sound data cannot be decoded";
    }
    samples.assign(data, data + length);
    SDL_FreeWAV(data);
    // As decoded, before the conversion makes room for it at the output's rate.
    const double frames =
        double(length) / (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) / wavFormat.channels;
    if (auto fault = cryLengthFault(frames / wavFormat.freq)) return fault;
    if (convert.needed) {
        samples.resize(std::size_t(length) * std::size_t(convert.len_mult));
        convert.buf = samples.data();
        convert.len = int(length);
        SDL_ConvertAudio(&convert);
        samples.resize(std::size_t(convert.len_cvt));
    }
    return std::nullopt;
}

void SoundBank::cannotPlay(const std::string& name, const std::string& why, Warnings& warnings) {
    warnings.warn("cannot play " + quoted(pathOf(name)) + ": " + why + "; playing without it");
}
