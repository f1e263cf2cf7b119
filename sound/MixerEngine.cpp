// SPDX-License-Identifier: MIT
#include "sound/MixerEngine.h"

#include "sound/PlayerInputs.h"
#include "sound/QuietAlsa.h"
#include "sound/RegularFile.h"

#include <SDL.h>

#include <algorithm>

namespace {

// 512 frames are 11.6 ms at 44.1 kHz. Through a sound server the cry waits for the next
// buffer and then for the one queued before it, so it follows its key within two
// buffers and the server's own latency; the synthesizer still has time enough for each
// buffer on a busy machine. (Figures in bench/README.md.)
constexpr int bufferFrames = 512;

std::string sdlError() { return SDL_GetError(); }

// A SoundFont is a RIFF file of form "sfbk".
std::string soundFontFault(const std::filesystem::path& path) {
    const FileBytes start = readRegularFile(path, 12);
    if (start.fault) return *start.fault;
    const auto& b = start.bytes;
    const bool riff = b.size() == 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") &&
                      std::equal(b.begin() + 8, b.end(), "sfbk");
    return riff ? std::string() : "not a SoundFont";
}

}  // namespace

MixerEngine::MixerEngine(MixerSettings settings) : settings_(std::move(settings)) { open(); }

MixerEngine::~MixerEngine() { close(); }

void brelmoorOpenMixer(const MixerSettings& settings, std::unique_ptr<MixerOutput>& output) {
    output = std::make_unique<MixerEngine>(settings);
}

void MixerEngine::open() {
    // The game's own window system handles Ctrl+C and the end of the session; SDL
    // would otherwise catch those signals for an event queue that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warnings_.warn("cannot open an audio device: " + sdlError() + "; playing without sound");
        SDL_Quit();
        return;
    }
    // No changes allowed: SDL converts for the device, and the synthesizer and the
    // files can rely on one rate and layout.
    if (Mix_OpenAudioDevice(MixerAudio::sampleRate, AUDIO_S16SYS, MixerAudio::channelCount,
                            bufferFrames, nullptr, 0) != 0) {
        warnings_.warn("cannot open the audio device of driver \"" +
                       std::string(SDL_GetCurrentAudioDriver()) + "\": " + sdlError() +
                       "; playing without sound");
        SDL_Quit();
        return;
    }
    // Each effect player gets a channel of its own when it first needs it.
    Mix_AllocateChannels(0);
    bank_ = std::make_unique<SoundBank>(settings_.soundsDirectory, warnings_);
    openMidi();
}

void MixerEngine::openMidi() {
    std::string fault = soundFontFault(settings_.soundFont);
    if (fault.empty()) {
        synth_ = std::make_unique<MidiSynth>(settings_.soundFont, MixerAudio::sampleRate);
        fault = synth_->fault();
    }
    if (!fault.empty()) {
        synth_.reset();
        warnings_.warn("cannot open the SoundFont " + quoted(settings_.soundFont) + ": " + fault +
                       "; playing the music without it");
        return;
    }
    Mix_HookMusic(
        [](void* synth, Uint8* stream, int bytes) {
            static_cast<MidiSynth*>(synth)->render(
                reinterpret_cast<int16_t*>(stream),
                bytes / int(sizeof(int16_t)) / MixerAudio::channelCount);
        },
        synth_.get());
}

void MixerEngine::close() {
    if (!bank_) return;
    // Mix_HookMusic waits for the audio thread, so nothing renders after it.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    synth_.reset();
    bank_.reset();
    Mix_CloseAudio();
    // The sound is the program's only user of SDL, so all of SDL goes, hints included.
    SDL_Quit();
}

bool MixerEngine::takesName(const std::string& current, const std::string& fileName) {
    if (auto fault = bareNameFault(fileName)) {
        warnings_.warn("refusing the sound file name " + quoted(fileName) + ": " + *fault +
                       "; only files of " + quoted(settings_.soundsDirectory) +
                       " are played, and the player keeps its file");
        return false;
    }
    return fileName != current;
}

void MixerEngine::addPlayer(int player, bool music) {
    if (music) {
        music_[player] = {};
    } else {
        effects_[player].channel = effectChannels_++;
    }
}

void MixerEngine::removePlayer(int player) {
    stop(player);
    music_.erase(player);
    effects_.erase(player);
}

void MixerEngine::setVolume(int player, int32_t volume) {
    if (auto m = music_.find(player); m != music_.end()) setVolume(player, m->second, volume);
    if (auto e = effects_.find(player); e != effects_.end()) setVolume(e->second, volume);
}

void MixerEngine::setFile(int player, const std::string& fileName) {
    if (auto m = music_.find(player); m != music_.end()) setFile(m->second, fileName);
    if (auto e = effects_.find(player); e != effects_.end()) setFile(e->second, fileName);
}

void MixerEngine::start(int player) {
    if (auto m = music_.find(player); m != music_.end()) start(player, m->second);
    if (auto e = effects_.find(player); e != effects_.end()) start(e->second);
}

void MixerEngine::stop(int player) {
    if (musicHolder_ == player) {
        synth_->stop();
        musicHolder_ = -1;
    }
    if (auto e = effects_.find(player); e != effects_.end()) stop(e->second);
}

// One volume scale for both players: SDL_mixer's, 0 to 128.
void MixerEngine::setVolume(int id, Music& player, int32_t volume) {
    player.volume = mixerVolume(volume);
    if (musicHolder_ == id) synth_->setGain(double(player.volume) / MIX_MAX_VOLUME);
}

void MixerEngine::setFile(Music& player, const std::string& fileName) {
    if (!takesName(player.name, fileName)) return;
    player.name = fileName;
    player.file = bank_ ? bank_->music(fileName) : nullptr;
}

void MixerEngine::start(int id, Music& player) {
    if (!player.file || !synth_) {
        stop(id);
        return;
    }
    synth_->setGain(double(player.volume) / MIX_MAX_VOLUME);
    synth_->play(*player.file);
    musicHolder_ = id;
}

bool MixerEngine::haveChannel(const Effect& player) {
    if (!bank_) return false;
    if (Mix_AllocateChannels(-1) <= player.channel) Mix_AllocateChannels(player.channel + 1);
    return true;
}

void MixerEngine::setVolume(Effect& player, int32_t volume) {
    player.volume = mixerVolume(volume);
    if (haveChannel(player)) Mix_Volume(player.channel, player.volume);
}

void MixerEngine::setFile(Effect& player, const std::string& fileName) {
    if (!takesName(player.name, fileName)) return;
    player.name = fileName;
    player.file = bank_ ? bank_->chunk(fileName) : nullptr;
}

// Playing on the player's own channel first halts what that channel played, so the
// sound starts again from its beginning.
void MixerEngine::start(Effect& player) {
    if (!haveChannel(player)) return;
    if (!player.file) {
        Mix_HaltChannel(player.channel);
        return;
    }
    Mix_Volume(player.channel, player.volume);
    if (Mix_PlayChannel(player.channel, player.file, 0) < 0) {
        warnings_.warn("cannot play " + quoted(bank_->pathOf(player.name)) + ": " + sdlError() +
                       "; playing without it");
    }
}

void MixerEngine::stop(Effect& player) {
    if (haveChannel(player)) Mix_HaltChannel(player.channel);
}
