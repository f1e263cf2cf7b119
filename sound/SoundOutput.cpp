// SPDX-License-Identifier: MIT
#include "sound/SoundOutput.h"

#include "sound/FileChecks.h"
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

// Raw output of the mixer: signed 16-bit samples in the machine's byte order,
// interleaved stereo, the layout the synthesizer renders.
constexpr int sampleRate = 44100;
constexpr int channelCount = 2;

std::string sdlError() { return SDL_GetError(); }

std::optional<std::string> soundFontFault(const std::filesystem::path& path) {
    const FileBytes start = readRegularFile(path, soundFontHeaderSize);
    if (start.fault) return start.fault;
    return ::soundFontFault(start.bytes);
}

}  // namespace

SoundOutput::SoundOutput(const OutputSettings& settings)
    : soundsDirectory_(settings.soundsDirectory), soundFont_(settings.soundFont) {
    open();
}

SoundOutput::~SoundOutput() { close(); }

void SoundOutput::open() {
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
    if (Mix_OpenAudioDevice(sampleRate, AUDIO_S16SYS, channelCount, bufferFrames, nullptr, 0) !=
        0) {
        warnings_.warn("cannot open the audio device of driver \"" +
                       std::string(SDL_GetCurrentAudioDriver()) + "\": " + sdlError() +
                       "; playing without sound");
        SDL_Quit();
        return;
    }
    // Each effect player gets a channel of its own when it first needs it.
    Mix_AllocateChannels(0);
    bank_ = std::make_unique<SoundBank>(soundsDirectory_, warnings_);
    openMidi();
}

void SoundOutput::openMidi() {
    std::optional<std::string> fault = soundFontFault(soundFont_);
    if (!fault) {
        synth_ = std::make_unique<MidiSynth>(soundFont_, sampleRate);
        fault = synth_->fault();
    }
    if (fault) {
        synth_.reset();
        warnings_.warn("cannot open the SoundFont " + quoted(soundFont_) + ": " + *fault +
                       "; playing the music without it");
        return;
    }
    Mix_HookMusic(
        [](void* synth, Uint8* stream, int bytes) {
            static_cast<MidiSynth*>(synth)->render(reinterpret_cast<int16_t*>(stream),
                                                   bytes / int(sizeof(int16_t)) / channelCount);
        },
        synth_.get());
}

void SoundOutput::close() {
    if (!bank_) return;
    // The music fades out at the end too, as at a stop: the audio thread plays the fade
    // in its next buffer, so it is waited for a little longer than two buffers at most.
    if (synth_) {
        synth_->stop();
        for (int waited = 0; waited < 50 && !synth_->fadePlayed(); waited += 2) SDL_Delay(2);
    }
    // Mix_HookMusic waits for the audio thread, so nothing renders after it.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    synth_.reset();
    bank_.reset();
    Mix_CloseAudio();
    // The sound is the program's only user of SDL, so all of SDL goes, hints included.
    SDL_Quit();
}

bool SoundOutput::takesName(const OutputPlayer& player, const std::string& fileName) {
    if (auto fault = bareNameFault(fileName)) {
        warnings_.warn("refusing the sound file name " + quoted(fileName) + ": " + *fault +
                       "; only files of " + quoted(soundsDirectory_) +
                       " are played, and the player keeps its file");
        return false;
    }
    return fileName != player.name;
}

OutputPlayer* SoundOutput::addPlayer(bool music) {
    OutputPlayer& player = players_.emplace_back();
    player.music = music;
    if (!music) player.channel = effectChannels_++;
    return &player;
}

void SoundOutput::removePlayer(OutputPlayer& player) {
    stop(player);
    players_.remove_if([&](const OutputPlayer& p) { return &p == &player; });
}

// One volume scale for both players: SDL_mixer's, 0 to 128.
void SoundOutput::setVolume(OutputPlayer& player, int32_t volume) {
    player.volume = mixerVolume(volume);
    if (musicHolder_ == &player) synth_->setGain(double(player.volume) / MIX_MAX_VOLUME);
    if (!player.music && haveChannel(player)) Mix_Volume(player.channel, player.volume);
}

void SoundOutput::setFile(OutputPlayer& player, const std::string& fileName) {
    if (!takesName(player, fileName)) return;
    player.name = fileName;
    if (!bank_) return;
    if (player.music) {
        player.tune = bank_->music(fileName);
    } else {
        player.sound = bank_->chunk(fileName);
    }
}

void SoundOutput::start(OutputPlayer& player) {
    player.music ? startMusic(player) : startEffect(player);
}

void SoundOutput::stop(OutputPlayer& player) {
    if (musicHolder_ == &player) {
        synth_->stop();
        musicHolder_ = nullptr;
    }
    if (!player.music && haveChannel(player)) Mix_HaltChannel(player.channel);
}

void SoundOutput::startMusic(OutputPlayer& player) {
    if (!player.tune || !synth_) {
        stop(player);
        return;
    }
    synth_->setGain(double(player.volume) / MIX_MAX_VOLUME);
    synth_->play(*player.tune);
    musicHolder_ = &player;
}

bool SoundOutput::haveChannel(const OutputPlayer& player) {
    if (!bank_) return false;
    if (Mix_AllocateChannels(-1) <= player.channel) Mix_AllocateChannels(player.channel + 1);
    return true;
}

// Playing on the player's own channel first halts what that channel played, so the
// sound starts again from its beginning.
void SoundOutput::startEffect(OutputPlayer& player) {
    if (!haveChannel(player)) return;
    if (!player.sound) {
        Mix_HaltChannel(player.channel);
        return;
    }
    Mix_Volume(player.channel, player.volume);
    if (Mix_PlayChannel(player.channel, player.sound, 0) < 0) {
        warnings_.warn("cannot play " + quoted(bank_->pathOf(player.name)) + ": " + sdlError() +
                       "; playing without it");
    }
}

const OutputCalls* brelmoorOutputCalls() {
    static const OutputCalls calls{
        .open = [](const OutputSettings* settings) { return new SoundOutput(*settings); },
        .close = [](SoundOutput* output) { delete output; },
        .addPlayer = [](SoundOutput* output, bool music) { return output->addPlayer(music); },
        .removePlayer = [](SoundOutput* output,
                           OutputPlayer* player) { output->removePlayer(*player); },
        .setVolume = [](SoundOutput* output, OutputPlayer* player,
                        int32_t volume) { output->setVolume(*player, volume); },
        .setFile = [](SoundOutput* output, OutputPlayer* player, const char* name,
                      size_t length) { output->setFile(*player, std::string(name, length)); },
        .start = [](SoundOutput* output, OutputPlayer* player) { output->start(*player); },
        .stop = [](SoundOutput* output, OutputPlayer* player) { output->stop(*player); },
    };
    return &calls;
}
