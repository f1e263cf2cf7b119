// SPDX-License-Identifier: MIT
#include "sound/MixerOutput.h"

#include "sound/MixerVolume.h"
#include "sound/SoundFileChecks.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 512 frames are 11.6 ms at 44.1 kHz: a cry mixed into the one stream follows its key
// within two buffers (bench/README.md).
constexpr int bufferFrames = 512;
// Through a sound server a stream costs about the same for each buffer, on silence too:
// at 512 frames most of the game's CPU while racing. So there the music has long buffers,
// and each effect a stream of its own while it plays, whose first buffer, with nothing
// queued before it, is played as soon as it is written. (At 8192 frames a third of the
// cries came one buffer late or not at all.)
constexpr int musicBufferFrames = 4096;
constexpr int effectBufferFrames = 4096;
// On SDL's PipeWire driver a stream of ours that joins or leaves the server's graph while
// the server is busy costs the sink a cycle, a quantum of silence in the music. There the
// effect's stream opens before the music sounds and stays until the sound rests, playing
// silence between effects; its buffers are short, as an effect waits behind the silence
// queued before it.
constexpr int keptEffectBufferFrames = 256;
// Without a server the effect plays on the mixer's one channel.
constexpr int effectChannel = 0;
// Buffers after the effect's last frames, by which the server has played them.
constexpr int effectTailBuffers = 2;

// How often the worker looks whether the sound still plays and the device is still there;
// while an effect's stream is open, more often, so it closes soon after its end.
constexpr auto checkEvery = 500ms;
constexpr auto effectCheckEvery = 100ms;
// The mixer asks for a buffer every 12 or 93 ms: one that asked for none in this long is
// held up by a server that no longer answers.
constexpr auto stallAfter = 2s;

// The subject of the device's faults: a device that cannot be opened or is lost.
constexpr const char* deviceFault = "the audio device";

std::string sdlError() { return SDL_GetError(); }

// SDL's ALSA driver tries devices that are not there and ALSA says so on stderr; the
// sound's own warning tells what matters.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::string driverName() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

bool effectStreamKept() { return driverName() == "pipewire"; }

}  // namespace

// What the music's hook uses on the audio thread. Each buffer is counted as it begins and
// as it is mixed: one begun and not mixed is held up by our own work, not by the server.
struct MixerOutput::MusicFeed {
    explicit MusicFeed(std::shared_ptr<MidiSynth> synth) : synth(std::move(synth)) {}

    std::shared_ptr<MidiSynth> synth;  // null without a SoundFont
    std::atomic<uint64_t> begun = 0;
    std::atomic<uint64_t> mixed = 0;
};

// The feed stays while it is hooked; unhooking waits for the audio thread, so nothing
// renders after it.
class MixerOutput::MusicHook {
public:
    explicit MusicHook(std::shared_ptr<MusicFeed> feed) : feed_(std::move(feed)) {
        Mix_HookMusic(
            [](void* data, Uint8* stream, int bytes) {
                auto& feed = *static_cast<MusicFeed*>(data);
                ++feed.begun;
                if (feed.synth)
                    feed.synth->render(reinterpret_cast<int16_t*>(stream),
                                       bytes / int(sizeof(int16_t)) / outputChannels);
            },
            feed_.get());
        Mix_SetPostMix([](void* data, Uint8*, int) { ++static_cast<MusicFeed*>(data)->mixed; },
                       feed_.get());
    }
    ~MusicHook() {
        Mix_HookMusic(nullptr, nullptr);
        Mix_SetPostMix(nullptr, nullptr);
    }
    MusicHook(const MusicHook&) = delete;
    MusicHook& operator=(const MusicHook&) = delete;

    const MusicFeed& feed() const { return *feed_; }

private:
    std::shared_ptr<MusicFeed> feed_;
};

// The effect's samples and volume, shared with its stream's audio thread.
struct MixerOutput::EffectStream {
    SDL_AudioDeviceID id = 0;
    std::shared_ptr<const Mix_Chunk> sound;
    std::atomic<int> volume = MIX_MAX_VOLUME;
    // The audio thread's, but for play and silence under the device's lock.
    Uint32 at = 0;
    int tail = 0;
    std::atomic<bool> done = false;

    // A playing stream, of the sound or of silence without one; null if SDL cannot open it.
    static std::unique_ptr<EffectStream> open(std::shared_ptr<const Mix_Chunk> sound, int volume) {
        auto stream = std::make_unique<EffectStream>();
        stream->sound = std::move(sound);
        stream->volume = volume;
        stream->done = !stream->sound;
        SDL_AudioSpec wanted{};
        wanted.freq = outputRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = outputChannels;
        wanted.samples = effectStreamKept() ? keptEffectBufferFrames : effectBufferFrames;
        wanted.callback = &EffectStream::fill;
        wanted.userdata = stream.get();
        stream->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (stream->id == 0) return nullptr;
        SDL_PauseAudioDevice(stream->id, 0);
        return stream;
    }

    // Plays the sound from its beginning on a stream that is kept.
    void play(std::shared_ptr<const Mix_Chunk> played) {
        SDL_LockAudioDevice(id);
        sound = std::move(played);
        at = 0;
        tail = 0;
        done = false;
        SDL_UnlockAudioDevice(id);
    }
    void silence() {
        SDL_LockAudioDevice(id);
        done = true;
        SDL_UnlockAudioDevice(id);
    }

    // As SDL_mixer mixes a channel, so the effect sounds the same either way.
    static void fill(void* data, Uint8* out, int bytes) {
        auto& stream = *static_cast<EffectStream*>(data);
        std::memset(out, 0, std::size_t(bytes));
        if (stream.done) return;
        const Uint32 count = std::min(Uint32(bytes), stream.sound->alen - stream.at);
        if (count > 0) {
            SDL_MixAudioFormat(out, stream.sound->abuf + stream.at, AUDIO_S16SYS, count,
                               stream.volume);
        }
        stream.at += count;
        if (count < Uint32(bytes) && ++stream.tail >= effectTailBuffers) stream.done = true;
    }
};

MixerOutput::MixerOutput(const SoundSettings& settings)
    : soundsDirectory_(settings.soundsDirectory),
      restAfter_(settings.restAfter),
      bank_(settings.soundsDirectory),
      synth_(std::make_shared<MidiSynth>(settings.soundFont, outputRate)) {
    if (const auto fault = synth_->fault()) {
        synth_.reset();
        warnings_.warn("cannot open the SoundFont " + quoted(settings.soundFont) + ": " + *fault +
                       "; playing the music without it");
    }
}

// SDL keeps this thread's last error even while it is not initialised, as after decoding a
// file with no device open; SDL_Quit would free it.
MixerOutput::~MixerOutput() {
    closeDevice();
    SDL_TLSCleanup();
}

bool MixerOutput::startAudio() {
    if (audio_ && deviceLost()) {
        tellLost();
        closeDevice();
    }
    if (audio_) return true;
    // The window system handles Ctrl+C and the session's end, not an SDL event queue.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // How desktop volume controls show the stream.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brelmoor");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Brelmoor");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
    snd_lib_error_set_handler(&ignoreAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warnings_.warn(deviceFault,
                       "cannot open an audio device: " + sdlError() +
                           "; playing on silently, and trying again at the next sound");
        SDL_Quit();
        return false;
    }
    audio_ = true;
    // The disk driver writes every device into its one file, and neither it nor the dummy
    // driver has a server to mix two streams: with them the effects go through the mixer.
    effectStreams_ = driverName() != "disk" && driverName() != "dummy";
    return true;
}

bool MixerOutput::openMixerDevice() {
    if (!startAudio()) return false;
    if (open_) return true;
    const int frames = effectStreams_ ? musicBufferFrames : bufferFrames;
    // Before the music sounds, where the effect's stream is kept; a fault is told when an
    // effect opens it.
    if (effectStreams_ && effectStreamKept() && !effect_.stream)
        effect_.stream = EffectStream::open(nullptr, effect_.volume);
    // Hooked before the device starts, so its first buffer already holds the music.
    hook_ = std::make_unique<MusicHook>(std::make_shared<MusicFeed>(synth_));
    // No changes allowed: SDL converts for the device, so the synthesizer and the files
    // can rely on one rate and layout.
    if (Mix_OpenAudioDevice(outputRate, AUDIO_S16SYS, outputChannels, frames, nullptr, 0) != 0) {
        warnCannotOpen();
        hook_.reset();
        // SDL stays up only for an effect still playing on its own stream.
        if (!effect_.stream) closeDevice();
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(1);
    Mix_Volume(effectChannel, effect_.volume);
    // SDL_mixer does not tell its device's number: it is the one playing that is no
    // effect's stream, numbered from 2 on.
    device_ = 0;
    for (SDL_AudioDeviceID id = 2; id < 34 && !device_; ++id) {
        const bool effect = effect_.stream && effect_.stream->id == id;
        if (!effect && SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
    }
    mixedSeenAt_ = soundedAt_ = Clock::now();
    return true;
}

// A kept stream plays the effect again. Otherwise the new stream starts before the
// effect's last one closes, as closing it may wait for its audio thread to finish a buffer.
bool MixerOutput::openEffectStream() {
    soundedAt_ = Clock::now();
    if (effectStreamKept() && effect_.stream) {
        effect_.stream->volume = effect_.volume;
        effect_.stream->play(effect_.sound);
        return true;
    }
    auto stream = EffectStream::open(effect_.sound, effect_.volume);
    if (!stream) {
        warnCannotOpen();
        return false;
    }
    closeEffectStream();
    effect_.stream = std::move(stream);
    return true;
}

void MixerOutput::closeEffectStream() {
    if (!effect_.stream) return;
    SDL_CloseAudioDevice(effect_.stream->id);
    effect_.stream.reset();
}

void MixerOutput::closeDevice() {
    if (!audio_) return;
    closeEffectStream();
    audio_ = false;
    if (!open_) {
        SDL_Quit();
        return;
    }
    // The music fades out at the end too, as at a stop, in the audio thread's next buffer:
    // waited for at most 50 ms, half of what Exit allows the thread; that is four buffers of
    // 512 frames, but through a server, whose buffers are 4096 frames, the fade may not
    // have begun by then.
    if (synth_) {
        synth_->stop();
        for (int waited = 0; waited < 50 && !synth_->fadePlayed(); waited += 2) SDL_Delay(2);
    }
    music_.playing = false;
    hook_.reset();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    // The sound is the program's only user of SDL: all of it goes, with its threads and
    // its connection to the sound server.
    SDL_Quit();
    open_ = false;
}

// A lost device still runs the mixer, on silence, but no longer counts as playing.
bool MixerOutput::deviceLost() const {
    const auto lost = [](SDL_AudioDeviceID id) {
        return id != 0 && SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_PLAYING;
    };
    return (open_ && lost(device_)) || (effect_.stream && lost(effect_.stream->id));
}

bool MixerOutput::sounding() const {
    return music_.playing || (open_ && Mix_Playing(-1) > 0) ||
           (effect_.stream && !effect_.stream->done);
}

void MixerOutput::warnCannotOpen() {
    warnings_.warn(deviceFault, "cannot open the audio device of driver \"" + driverName() +
                                    "\": " + sdlError() +
                                    "; playing on silently, and trying again at the next sound");
}

void MixerOutput::tellLost() {
    warnings_.warn(deviceFault,
                   "the sound server went away (audio driver \"" + driverName() +
                       "\"); playing on silently, and the sound comes back with the next sound "
                       "once the server is back");
}

std::optional<std::chrono::milliseconds> MixerOutput::idle() {
    if (!audio_) return std::nullopt;
    const auto now = Clock::now();
    const uint64_t mixed = hook_ ? hook_->feed().mixed.load() : 0;
    if (!open_ || mixed != mixedSeen_ || hook_->feed().begun != mixed) {
        mixedSeen_ = mixed;
        mixedSeenAt_ = now;
    } else if (now - mixedSeenAt_ > stallAfter && driverName() != "pipewire") {
        // Closing the device would wait for the server too; it goes on once the server
        // answers again. SDL's PipeWire driver mixes when the server asks and tells of no
        // loss: there a stream no longer asked for is a lost one, closed at once below.
        warnings_.warn("the sound server stopped answering (audio driver \"" + driverName() +
                       "\"); playing on silently until it answers again");
        return checkEvery;
    }
    if (deviceLost() || now - mixedSeenAt_ > stallAfter) {
        tellLost();
        closeDevice();
        return std::nullopt;
    }
    // An effect's stream goes as soon as it has played, unless it is kept; while it plays
    // it is looked at again soon.
    if (effect_.stream && effect_.stream->done && !effectStreamKept()) closeEffectStream();
    const bool effectPlaying = effect_.stream && !effect_.stream->done;
    if (sounding()) soundedAt_ = now;
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - soundedAt_);
    if (quiet >= restAfter_) {
        closeDevice();
        return std::nullopt;
    }
    const auto next = std::min<std::chrono::milliseconds>(checkEvery, restAfter_ - quiet);
    return effectPlaying ? std::min<std::chrono::milliseconds>(next, effectCheckEvery) : next;
}

MixerOutput::Player& MixerOutput::player(PlayerKind kind) {
    return kind == PlayerKind::Music ? static_cast<Player&>(music_) : effect_;
}

// One volume scale for both players: SDL_mixer's, 0 to 128.
void MixerOutput::setVolume(PlayerKind kind, int32_t volume) {
    player(kind).volume = mixerVolume(volume);
    if (kind == PlayerKind::Music) {
        if (music_.playing) synth_->setGain(double(music_.volume) / MIX_MAX_VOLUME);
        return;
    }
    if (open_) Mix_Volume(effectChannel, effect_.volume);
    if (effect_.stream) effect_.stream->volume = effect_.volume;
}

void MixerOutput::setFile(PlayerKind kind, const std::string& fileName) {
    if (auto fault = bareNameFault(fileName)) {
        warnings_.warn("refusing the sound file name " + quoted(fileName) + ": " + *fault +
                       "; only files of " + quoted(soundsDirectory_) +
                       " are played, and the player keeps its file");
        return;
    }
    Player& chosen = player(kind);
    if (fileName == chosen.name) return;
    chosen.name = fileName;
    if (kind == PlayerKind::Music) {
        music_.tune = bank_.music(fileName, warnings_);
    } else {
        effect_.sound = bank_.chunk(fileName, warnings_);
    }
}

void MixerOutput::start(PlayerKind kind) {
    kind == PlayerKind::Music ? startMusic() : startEffect();
}

void MixerOutput::stop(PlayerKind kind) {
    if (kind == PlayerKind::Music) {
        if (music_.playing) synth_->stop();
        music_.playing = false;
        return;
    }
    if (effect_.stream && effectStreamKept()) {
        effect_.stream->silence();
    } else {
        closeEffectStream();
    }
    if (open_) Mix_HaltChannel(effectChannel);
}

void MixerOutput::startMusic() {
    if (!music_.tune || !synth_) {
        stop(PlayerKind::Music);
        return;
    }
    // Before the device opens, for its first buffer.
    synth_->setGain(double(music_.volume) / MIX_MAX_VOLUME);
    synth_->play(*music_.tune);
    music_.playing = true;
    if (!openMixerDevice()) stop(PlayerKind::Music);
}

// Playing on the effect's channel first halts what that channel played, so the sound
// starts again from its beginning.
void MixerOutput::startEffect() {
    if (!effect_.sound || !startAudio() || (!effectStreams_ && !openMixerDevice())) {
        stop(PlayerKind::Effect);
        return;
    }
    if (effectStreams_) {
        if (!openEffectStream()) stop(PlayerKind::Effect);
        return;
    }
    Mix_Volume(effectChannel, effect_.volume);
    // The mixer only reads the samples, which the bank keeps as long as the output.
    if (Mix_PlayChannel(effectChannel, const_cast<Mix_Chunk*>(effect_.sound.get()), 0) < 0) {
        warnings_.warn("cannot play " + quoted(bank_.pathOf(effect_.name)) + ": " + sdlError() +
                       "; playing without it");
    }
}

SoundOutput* brelmoorMakeOutput(const SoundSettings& settings) { return new MixerOutput(settings); }
