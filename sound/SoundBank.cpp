// SPDX-License-Identifier: MIT
#include "sound/SoundBank.h"

#include "sound/MidiFile.h"
#include "sound/SoundFileChecks.h"
#include "sound/Warnings.h"

#include <SDL.h>

// Far above any of the game's files, and low enough that a wrong one cannot eat memory.
constexpr std::size_t largestSoundFile = 64u << 20;

std::shared_ptr<const Bytes> SoundBank::file(PlayerKind kind, const std::string& name,
                                             Warnings& warnings) {
    // The entry goes in as null before the checks, so each early return below leaves a null
    // behind, and the next call for the same kind and name gets it without reading the disk or
    // warning again.
    auto [known, added] = files_.try_emplace({kind, name});
    if (!added) return known->second;
    // A relative directory would be read from the working directory, which is never ours.
    if (!directory_.is_absolute()) {
        warnings.warn("the sounds directory " + quoted(directory_) +
                      " is not an absolute path; playing without sound files");
        return nullptr;
    }
    const auto path = directory_ / name;
    // One byte past the limit is asked for: a file of exactly 64 MiB passes, and a larger one
    // shows itself by the extra byte without being read whole.
    FileBytes file = readRegularFile(path, largestSoundFile + 1);
    if (!file.fault && file.bytes.size() > largestSoundFile) {
        file.fault = "the file is larger than 64 MiB";
    }
    if (file.fault) {
        warnings.warn("cannot open " + quoted(path) + ": " + *file.fault + "; playing without it");
        return nullptr;
    }
    Bytes samples;
    const auto fault =
        kind == PlayerKind::Music ? midiFault(file.bytes) : decodeCry(file.bytes, samples);
    if (fault) {
        warnings.warn("cannot play " + quoted(path) + ": " + *fault + "; playing without it");
        return nullptr;
    }
    // Music is kept as the file's MIDI bytes, an effect as its decoded samples.
    known->second =
        std::make_shared<const Bytes>(std::move(kind == PlayerKind::Music ? file.bytes : samples));
    return known->second;
}

// The samples count only when no fault is returned: a cry found too long has already filled them.
std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, Bytes& samples) {
    if (auto fault = wavFault(bytes)) return fault;
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_AudioCVT convert{};
    // The 1 has SDL close the memory reader itself. When only the second call fails, the data is
    // already loaded and has to be freed.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &wavFormat, &data,
                        &length) ||
        SDL_BuildAudioCVT(&convert, wavFormat.format, wavFormat.channels, wavFormat.freq,
                          AUDIO_S16SYS, outputChannels, outputRate) < 0) {
        if (data) SDL_FreeWAV(data);
        return "its sound data cannot be decoded";
    }
    samples.assign(data, data + length);
    SDL_FreeWAV(data);
    // Before the conversion makes room for it at the output's rate.
    const double frames =
        double(length) / (SDL_AUDIO_BITSIZE(wavFormat.format) / 8) / wavFormat.channels;
    // Measured again on the decoded samples, since wavFault passes a file whose length it could
    // not work out.
    if (auto fault = cryLengthFault(frames / wavFormat.freq)) return fault;
    if (convert.needed) {
        // SDL converts in place, so the buffer must first grow to len_mult times the input;
        // len_cvt is the size of the result, and the rest is cut off afterwards.
        samples.resize(std::size_t(length) * std::size_t(convert.len_mult));
        convert.buf = samples.data();
        convert.len = int(length);
        SDL_ConvertAudio(&convert);
        samples.resize(std::size_t(convert.len_cvt));
    }
    return std::nullopt;
}
