// SPDX-License-Identifier: MIT
// The output on SDL's audio, the music synthesized in its device's callback. A device is open
// only while something plays and a short while after, so at rest the game holds no stream
// and no audio thread, and a sound server that went away is found again at the next sound.
#include "sound/MidiSynth.h"
#include "sound/MixerVolume.h"
#include "sound/OutputModule.h"
#include "sound/SoundBank.h"
#include "sound/SoundFileChecks.h"
#include "sound/Warnings.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 512 frames are 11.6 ms: a cry mixed into the music's device follows its key within two
// buffers. Through a sound server a stream costs about the same for each buffer, on silence
// too, so there the music has long buffers and each cry a stream of its own, whose first
// buffer is played as soon as it is written (at 8192 frames a third came late or never).
constexpr int bufferFrames = 512;
constexpr int serverBufferFrames = 4096;
// On SDL's PipeWire driver a stream of ours joining or leaving the server's graph while it
// is busy costs the sink a cycle: 4.6 ms of silence in the music. There the cry's stream
// opens with the music's and stays, silent between cries, until the sound rests; its buffers
// are short, as a cry waits behind the silence queued before it.
constexpr int keptCryBufferFrames = 256;
// Buffers after the cry's last frames, by which the server has played them.
constexpr int cryTailBuffers = 2;
// How often the worker looks at the device; while a cry's stream is open, so it closes soon.
constexpr auto checkEvery = 500ms;
constexpr auto cryCheckEvery = 100ms;
// The music's device asks for a buffer every 12 or 93 ms, so not in this long means a server
// that no longer answers.
constexpr auto stallAfter = 2s;
// The subject of the device's faults, told once in all.
constexpr const char* deviceFault = "the audio device";

// SDL's ALSA driver tries devices that are not there and ALSA says so on stderr, with no
// setting or variable to quieten it; the sound's own warning tells what matters.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::string driverName() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

bool cryStreamKept() { return driverName() == "pipewire"; }

// One of SDL's devices, playing the music if it has a synthesizer, with the cry mixed over
// it. Its callback ends before the device closes, so cannot outlive what it plays. A buffer
// begun and not mixed is held up by our own work, not by the server.
class Device {
public:
    Device(std::shared_ptr<MidiSynth> synth, std::shared_ptr<const Bytes> cry, int volume,
           int frames)
        : synth_(std::move(synth)), cry_(std::move(cry)) {
        cryDone = !cry_;
        this->volume = volume;
        SDL_AudioSpec wanted{};
        wanted.freq = outputRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = outputChannels;
        wanted.samples = Uint16(frames);
        wanted.callback = [](void* device, Uint8* out, int bytes) {
            static_cast<Device*>(device)->fill(out, bytes);
        };
        wanted.userdata = this;
        // No changes allowed: SDL converts for the device, so what plays has one format.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (id_ != 0) SDL_PauseAudioDevice(id_, 0);
    }
    ~Device() {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
    }
    bool opened() const { return id_ != 0; }
    // A lost device still calls back, on silence, but no longer counts as playing.
    bool lost() const { return SDL_GetAudioDeviceStatus(id_) != SDL_AUDIO_PLAYING; }
    // The cry from its start, or none, from the next buffer on.
    void playCry(std::shared_ptr<const Bytes> cry) {
        SDL_LockAudioDevice(id_);
        cry_ = std::move(cry);
        at_ = 0;
        tail_ = 0;
        cryDone = !cry_;
        SDL_UnlockAudioDevice(id_);
    }

    std::atomic<bool> cryDone = true;
    std::atomic<int> volume = 128;
    std::atomic<uint64_t> begun = 0;
    std::atomic<uint64_t> mixed = 0;

private:
    void fill(Uint8* out, int bytes) {
        ++begun;
        if (synth_) {
            synth_->render(reinterpret_cast<int16_t*>(out), bytes / 2 / outputChannels);
        } else {
            std::memset(out, 0, std::size_t(bytes));
        }
        if (cry_ && !cryDone) {
            const std::size_t count = std::min(std::size_t(bytes), cry_->size() - at_);
            SDL_MixAudioFormat(out, cry_->data() + at_, AUDIO_S16SYS, Uint32(count), volume);
            at_ += count;
            if (count < std::size_t(bytes) && ++tail_ >= cryTailBuffers) cryDone = true;
        }
        ++mixed;
    }

    std::shared_ptr<MidiSynth> synth_;
    // The callback's, but for playCry, which holds the device's lock.
    std::shared_ptr<const Bytes> cry_;
    std::size_t at_ = 0;
    int tail_ = 0;
    SDL_AudioDeviceID id_ = 0;
};

class MixerOutput final : public SoundOutput {
public:
    explicit MixerOutput(const SoundSettings& settings)
        : soundsDirectory_(settings.soundsDirectory),
          restAfter_(settings.restAfter),
          bank_(settings.soundsDirectory),
          synth_(std::make_shared<MidiSynth>(settings.soundFont, outputRate)) {
        if (const auto fault = synth_->fault()) {
            synth_.reset();
            warnings_.warn("cannot open the SoundFont " + quoted(settings.soundFont) + ": " +
                           *fault + "; playing the music without it");
        }
    }
    // SDL keeps this thread's last error even after SDL_Quit, as after decoding a file.
    ~MixerOutput() override {
        closeAudio();
        SDL_TLSCleanup();
    }

    void setVolume(PlayerKind kind, int32_t volume) override {
        player(kind).volume = mixerVolume(volume);
        if (kind == PlayerKind::Music && musicPlaying_) synth_->setGain(music_.volume / 128.0);
        for (Device* device : {musicDevice_.get(), cryStream_.get()}) {
            if (device) device->volume = effect_.volume;
        }
    }

    void setFile(PlayerKind kind, const std::string& fileName) override {
        if (auto fault = bareNameFault(fileName)) {
            warnings_.warn("refusing the sound file name " + quoted(fileName) + ": " + *fault +
                           "; only files of " + quoted(soundsDirectory_) +
                           " are played, and the player keeps its file");
            return;
        }
        player(kind).file = bank_.file(kind, fileName, warnings_);
    }

    // A cry started again plays from its beginning.
    void start(PlayerKind kind) override {
        if (kind == PlayerKind::Music && music_.file && synth_) {
            // Before the device opens, for its first buffer.
            synth_->setGain(music_.volume / 128.0);
            synth_->play(*music_.file);
            musicPlaying_ = true;
            if (openMusicDevice()) return;
        } else if (kind == PlayerKind::Effect && effect_.file && startAudio() &&
                   (cryStreams_ ? openCryStream() : openMusicDevice())) {
            if (!cryStreams_) musicDevice_->playCry(effect_.file);
            return;
        }
        stop(kind);
    }

    void stop(PlayerKind kind) override {
        if (kind == PlayerKind::Music) {
            if (musicPlaying_) synth_->stop();
            musicPlaying_ = false;
            return;
        }
        if (cryStream_ && cryStreamKept()) {
            cryStream_->playCry(nullptr);
        } else {
            closeCryStream();
        }
        if (musicDevice_) musicDevice_->playCry(nullptr);
    }

    std::optional<std::chrono::milliseconds> idle() override {
        if (!audio_) return std::nullopt;
        const auto now = Clock::now();
        const uint64_t mixed = musicDevice_ ? musicDevice_->mixed.load() : 0;
        if (!musicDevice_ || mixed != mixedSeen_ || musicDevice_->begun != mixed) {
            mixedSeen_ = mixed;
            mixedSeenAt_ = now;
        } else if (now - mixedSeenAt_ > stallAfter && driverName() != "pipewire") {
            // Closing the device would wait for the server too. SDL's PipeWire driver tells
            // of no loss: there a stream no longer asked for is a lost one, closed below.
            warnings_.warn("the sound server stopped answering (audio driver \"" + driverName() +
                           "\"); playing on silently until it answers again");
            return checkEvery;
        }
        if (lost() || now - mixedSeenAt_ > stallAfter) {
            tellLost();
            closeAudio();
            return std::nullopt;
        }
        if (cryStream_ && cryStream_->cryDone && !cryStreamKept()) closeCryStream();
        const bool cryPlaying = cryStream_ && !cryStream_->cryDone;
        if (musicPlaying_ || (musicDevice_ && !musicDevice_->cryDone) || cryPlaying) {
            soundedAt_ = now;
        }
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - soundedAt_);
        if (quiet >= restAfter_) {
            closeAudio();
            return std::nullopt;
        }
        return std::min({checkEvery, restAfter_ - quiet, cryPlaying ? cryCheckEvery : checkEvery});
    }

private:
    struct Player {
        int volume = 128;
        std::shared_ptr<const Bytes> file;
    };

    Player& player(PlayerKind kind) { return kind == PlayerKind::Music ? music_ : effect_; }

    // Each readies its part if need be and says whether it is ready.
    bool startAudio() {
        if (audio_ && lost()) {
            tellLost();
            closeAudio();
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
                           "cannot open an audio device: " + std::string(SDL_GetError()) +
                               "; playing on silently, and trying again at the next sound");
            SDL_Quit();
            return false;
        }
        audio_ = true;
        // Neither the disk nor the dummy driver mixes two streams: the cry plays on the music's.
        cryStreams_ = driverName() != "disk" && driverName() != "dummy";
        return true;
    }

    std::unique_ptr<Device> openDevice(std::shared_ptr<MidiSynth> synth,
                                       std::shared_ptr<const Bytes> cry, int frames) {
        auto device =
            std::make_unique<Device>(std::move(synth), std::move(cry), effect_.volume, frames);
        if (device->opened()) return device;
        warnings_.warn(deviceFault,
                       "cannot open the audio device of driver \"" + driverName() +
                           "\": " + SDL_GetError() +
                           "; playing on silently, and trying again at the next sound");
        return nullptr;
    }

    bool openMusicDevice() {
        if (!startAudio()) return false;
        if (musicDevice_) return true;
        // Before the music sounds; a fault is told when a cry opens it.
        if (cryStreams_ && cryStreamKept() && !cryStream_) {
            auto kept =
                std::make_unique<Device>(nullptr, nullptr, effect_.volume, keptCryBufferFrames);
            if (kept->opened()) cryStream_ = std::move(kept);
        }
        musicDevice_ = openDevice(synth_, nullptr, cryStreams_ ? serverBufferFrames : bufferFrames);
        mixedSeenAt_ = soundedAt_ = Clock::now();
        // SDL stays up only for a cry still playing on its own stream.
        if (!musicDevice_ && !cryStream_) closeAudio();
        return bool(musicDevice_);
    }

    // A kept stream plays the cry again. Otherwise the new stream starts before the last
    // cry's closes, which may wait for its callback.
    bool openCryStream() {
        soundedAt_ = Clock::now();
        if (cryStream_ && cryStreamKept()) {
            cryStream_->playCry(effect_.file);
            return true;
        }
        auto stream = openDevice(nullptr, effect_.file,
                                 cryStreamKept() ? keptCryBufferFrames : serverBufferFrames);
        if (!stream) return false;
        cryStream_ = std::move(stream);
        return true;
    }

    void closeCryStream() { cryStream_.reset(); }

    // SDL is only the sound's: all of it goes, with its threads and its server connection.
    void closeAudio() {
        if (!audio_) return;
        closeCryStream();
        // The music fades out as at a stop, waited for at most half the 100 ms Exit gives the
        // worker: four buffers of 512 frames, less than one of a server's 4096.
        if (musicDevice_ && synth_) {
            synth_->stop();
            for (int waited = 0; waited < 50 && !synth_->fadePlayed(); waited += 2) SDL_Delay(2);
        }
        musicPlaying_ = false;
        musicDevice_.reset();
        SDL_Quit();
        audio_ = false;
    }

    bool lost() const {
        return (musicDevice_ && musicDevice_->lost()) || (cryStream_ && cryStream_->lost());
    }

    void tellLost() {
        warnings_.warn(deviceFault,
                       "the sound server went away (audio driver \"" + driverName() +
                           "\"); playing on silently, and the sound comes back with the next "
                           "sound once the server is back");
    }

    std::filesystem::path soundsDirectory_;
    std::chrono::milliseconds restAfter_;
    Warnings warnings_;
    SoundBank bank_;
    std::shared_ptr<MidiSynth> synth_;  // null without a SoundFont
    Player music_;
    Player effect_;
    bool musicPlaying_ = false;
    bool audio_ = false;                   // SDL's audio is initialised
    bool cryStreams_ = false;              // and its driver mixes streams of their own
    std::unique_ptr<Device> musicDevice_;  // also the cry's where there are no streams
    std::unique_ptr<Device> cryStream_;
    uint64_t mixedSeen_ = 0;
    Clock::time_point mixedSeenAt_;
    Clock::time_point soundedAt_;
};

}  // namespace

SoundOutput* brelmoorMakeOutput(const SoundSettings& settings) { return new MixerOutput(settings); }
