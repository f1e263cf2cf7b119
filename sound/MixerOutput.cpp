// SPDX-License-Identifier: MIT
#include "sound/MixerOutput.h"

#include "sound/PlayerInputs.h"
#include "sound/RegularFile.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {

// What a device that cannot be opened leaves the player with.
constexpr const char* retryingLater = "; playing on silently, and trying again at the next sound";


using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 512 frames are 11.6 ms at 44.1 kHz. Through a sound server the cry waits for the next
// buffer and then for the one queued before it, so it follows its key within two
// buffers and the server's own latency; the synthesizer still has time enough for each
// buffer on a busy machine. (Figures in bench/README.md.)
constexpr int bufferFrames = 512;

// While something plays, the worker looks this often whether it still plays and whether
// the device is still there.
constexpr auto checkEvery = 500ms;
// The mixer asks for a buffer every 12 ms; one that has asked for none in this long is
// held up by a server that no longer answers.
constexpr auto stallAfter = 2s;

std::string sdlError() { return SDL_GetError(); }

// SDL's ALSA driver tries devices that are not there and ALSA says so on stderr; the
// sound's own warning tells what matters.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

MixerOutput::MixerOutput(const OutputSettings& settings)
    : soundsDirectory_(settings.soundsDirectory),
      soundFont_(settings.soundFont),
      restAfter_(settings.restAfter),
      bank_(settings.soundsDirectory, warnings_) {
    loadSoundFont();
}

// SDL keeps this thread's last error even while it is not initialised, as after decoding a
// file with no device open; SDL_Quit would free it.
MixerOutput::~MixerOutput() {
    closeDevice();
    SDL_TLSCleanup();
}

void MixerOutput::loadSoundFont() {
    synth_ = std::make_unique<MidiSynth>(soundFont_, outputRate);
    if (const auto fault = synth_->fault()) {
        synth_.reset();
        warnings_.warn("cannot open the SoundFont " + quoted(soundFont_) + ": " + *fault +
                       "; playing the music without it");
    }
}

bool MixerOutput::openDevice() {
    if (open_ && deviceLost()) {
        tellLost();
        closeDevice();
    }
    if (open_) return true;
    // The game's own window system handles Ctrl+C and the end of the session; SDL
    // would otherwise catch those signals for an event queue that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // How desktop volume controls show the stream.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brelmoor");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Brelmoor");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
    snd_lib_error_set_handler(&ignoreAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (firstDeviceFault())
            warnings_.warn("cannot open an audio device: " + sdlError() + retryingLater);
        SDL_Quit();
        return false;
    }
    // No changes allowed: SDL converts for the device, and the synthesizer and the
    // files can rely on one rate and layout.
    if (Mix_OpenAudioDevice(outputRate, AUDIO_S16SYS, outputChannels, bufferFrames, nullptr, 0) !=
        0) {
        if (firstDeviceFault())
            warnings_.warn("cannot open the audio device of driver \"" +
                           std::string(SDL_GetCurrentAudioDriver()) + "\": " + sdlError() +
                           retryingLater);
        SDL_Quit();
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(effectChannels_);
    for (const Player& player : players_) {
        if (!player.music) Mix_Volume(player.channel, player.volume);
    }
    if (synth_) {
        Mix_HookMusic(
            [](void* synth, Uint8* stream, int bytes) {
                static_cast<MidiSynth*>(synth)->render(
                    reinterpret_cast<int16_t*>(stream),
                    bytes / int(sizeof(int16_t)) / outputChannels);
            },
            synth_.get());
    }
    Mix_SetPostMix([](void* mixed, Uint8*, int) { ++*static_cast<std::atomic<uint64_t>*>(mixed); },
                   &mixed_);
    // SDL_mixer does not tell its device's number. It is SDL's only device, and the only
    // one playing; SDL numbers such devices from 2 on.
    device_ = 0;
    for (SDL_AudioDeviceID id = 2; id < 18 && !device_; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
    }
    mixedSeenAt_ = soundedAt_ = Clock::now();
    return true;
}

void MixerOutput::closeDevice() {
    if (!open_) return;
    // The music fades out at the end too, as at a stop: the audio thread plays the fade
    // in its next buffer, so it is waited for a little longer than two buffers at most.
    if (synth_) {
        synth_->stop();
        for (int waited = 0; waited < 50 && !synth_->fadePlayed(); waited += 2) SDL_Delay(2);
    }
    musicHolder_ = -1;
    // Mix_HookMusic waits for the audio thread, so nothing renders after it.
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    // The sound is the program's only user of SDL, so all of SDL goes, its threads and
    // its connection to the sound server with it.
    SDL_Quit();
    open_ = false;
}

// SDL's PipeWire driver mixes when the server asks and tells of no loss: there a stream
// that the server has stopped asking for is a lost one, and closing it waits for nothing.
bool MixerOutput::pipeWireDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::string_view(driver) == "pipewire";
}

// A lost device still runs the mixer, on silence, but no longer counts as playing.
bool MixerOutput::deviceLost() const {
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING;
}

bool MixerOutput::sounding() { return musicHolder_ >= 0 || Mix_Playing(-1) > 0; }

bool MixerOutput::firstDeviceFault() { return !std::exchange(deviceFaultTold_, true); }

// After this line, a device that cannot be opened again is not told of: the line says
// what to expect.
void MixerOutput::tellLost() {
    deviceFaultTold_ = true;
    warnings_.warn("the sound server went away (audio driver \"" +
                   std::string(SDL_GetCurrentAudioDriver()) +
                   "\"); playing on silently, and the sound comes back with the next sound "
                   "once the server is back");
}

std::optional<std::chrono::milliseconds> MixerOutput::idle() {
    if (!open_) return std::nullopt;
    const auto now = Clock::now();
    const uint64_t mixed = mixed_;
    if (mixed != mixedSeen_) {
        mixedSeen_ = mixed;
        mixedSeenAt_ = now;
    } else if (now - mixedSeenAt_ > stallAfter && !pipeWireDriver()) {
        // Closing the device would wait for the server too; it goes on once the server
        // answers again.
        if (!stalledTold_) {
            warnings_.warn("the sound server stopped answering (audio driver \"" +
                           std::string(SDL_GetCurrentAudioDriver()) +
                           "\"); playing on silently until it answers again");
        }
        stalledTold_ = true;
        return checkEvery;
    }
    if (deviceLost() || now - mixedSeenAt_ > stallAfter) {
        tellLost();
        closeDevice();
        return std::nullopt;
    }
    if (sounding()) soundedAt_ = now;
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - soundedAt_);
    if (quiet >= restAfter_) {
        closeDevice();
        return std::nullopt;
    }
    return std::min<std::chrono::milliseconds>(checkEvery, restAfter_ - quiet);
}

bool MixerOutput::takesName(const Player& player, const std::string& fileName) {
    if (auto fault = bareNameFault(fileName)) {
        warnings_.warn("refusing the sound file name " + quoted(fileName) + ": " + *fault +
                       "; only files of " + quoted(soundsDirectory_) +
                       " are played, and the player keeps its file");
        return false;
    }
    return fileName != player.name;
}

void MixerOutput::addPlayer(int id, bool music) {
    if (std::size_t(id) >= players_.size()) players_.resize(std::size_t(id) + 1);
    Player& player = players_[std::size_t(id)];
    player.music = music;
    if (!music) player.channel = effectChannels_++;
    if (open_) Mix_AllocateChannels(effectChannels_);
}

// One volume scale for both players: SDL_mixer's, 0 to 128.
void MixerOutput::setVolume(int id, int32_t volume) {
    Player& player = players_.at(std::size_t(id));
    player.volume = mixerVolume(volume);
    if (musicHolder_ == id) synth_->setGain(double(player.volume) / MIX_MAX_VOLUME);
    if (!player.music && open_) Mix_Volume(player.channel, player.volume);
}

void MixerOutput::setFile(int id, const std::string& fileName) {
    Player& player = players_.at(std::size_t(id));
    if (!takesName(player, fileName)) return;
    player.name = fileName;
    if (player.music) {
        player.tune = bank_.music(fileName);
    } else {
        player.sound = bank_.chunk(fileName);
    }
}

void MixerOutput::start(int id) {
    players_.at(std::size_t(id)).music ? startMusic(id) : startEffect(id);
}

void MixerOutput::stop(int id) {
    const Player& player = players_.at(std::size_t(id));
    if (musicHolder_ == id) {
        synth_->stop();
        musicHolder_ = -1;
    }
    if (!player.music && open_) Mix_HaltChannel(player.channel);
}

void MixerOutput::startMusic(int id) {
    const Player& player = players_[std::size_t(id)];
    if (!player.tune || !synth_ || !openDevice()) {
        stop(id);
        return;
    }
    synth_->setGain(double(player.volume) / MIX_MAX_VOLUME);
    synth_->play(*player.tune);
    musicHolder_ = id;
}

// Playing on the player's own channel first halts what that channel played, so the
// sound starts again from its beginning.
void MixerOutput::startEffect(int id) {
    const Player& player = players_[std::size_t(id)];
    if (!player.sound || !openDevice()) {
        stop(id);
        return;
    }
    Mix_Volume(player.channel, player.volume);
    if (Mix_PlayChannel(player.channel, player.sound, 0) < 0) {
        warnings_.warn("cannot play " + quoted(bank_.pathOf(player.name)) + ": " + sdlError() +
                       "; playing without it");
    }
}

SoundOutput* brelmoorMakeOutput(const OutputSettings& settings) {
    return new MixerOutput(settings);
}
