// SPDX-License-Identifier: MIT
// The output on SDL's audio, the music synthesized in its device's callback. A device is open
// only while something plays and a short while after, so at rest the game holds no stream
// and no audio thread, and a sound server that went away is found again at the next sound.
#include "sound/MidiFile.h"
#include "sound/MidiSynth.h"
#include "sound/Sound.h"
#include "sound/SoundFileChecks.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// 512 frames are 11.6 ms: a cry mixed into the music's device follows its key within two
// buffers. Through a sound server a stream costs about the same for each buffer, on silence
// too, so there the music has long buffers and each cry a stream of its own, whose first
// buffer is played as soon as it is written (at 8192 frames a third came late or never).
constexpr int bufferFrames = 512;
constexpr int serverBufferFrames = 4096;
// On SDL's PipeWire driver a stream of ours joining or leaving the server's graph while it
// is busy costs the sink a cycle: 4.6 ms of silence in the music, and each stream wakes at
// every cycle of the graph. There the cry plays on the music's one stream, whose buffers are
// short, as a cry waits behind the music queued before it.
constexpr int pipeWireBufferFrames = 256;
// Buffers after the cry's last frames, by which the server has played them.
constexpr int cryTailBuffers = 2;
// How often the worker looks at the device; while a cry plays, so its stream closes soon.
constexpr auto checkEvery = 500ms;
constexpr auto cryCheckEvery = 100ms;
// The music's device asks for a buffer every 12 or 93 ms; none in this long is a stalled server.
constexpr auto stallAfter = 2s;
// The subject of the device's faults, told once in all.
constexpr const char* deviceFault = "the audio device";
// Far above any of the game's files, and low enough that a wrong one cannot eat memory.
constexpr std::size_t largestSoundFile = 64u << 20;

// Neither the disk nor the dummy driver mixes two streams, and SDL's PipeWire driver should
// not be given two: there the cry plays on the music's device.
enum class Driver { OneStream, StreamPerCry, PipeWire };

// ALSA tells on stderr of each device SDL tries in vain, and no setting quietens it.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::string driverName() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

// A player's file, checked or decoded, and its volume on SDL's scale.
struct Player {
    std::shared_ptr<const Bytes> file;
    int volume = 128;
};

// One of SDL's devices, playing the music if it has a synthesizer, with the cry mixed over
// it. Its callback ends before the device closes, so cannot outlive what it plays.
class Device {
public:
    Device(std::shared_ptr<MidiSynth> synth, Player cry, int frames)
        : synth_(std::move(synth)), cry_(std::move(cry)), cryDone_(!cry_.file) {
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
    bool cryPlaying() const { return !cryDone_; }
    // A buffer begun and not mixed is held up by our own work, not by the server.
    bool stalled(Clock::time_point now) {
        const uint64_t mixed = mixed_;
        if (mixed != mixedSeen_ || begun_ != mixed) {
            mixedSeen_ = mixed;
            mixedSeenAt_ = now;
        }
        return now - mixedSeenAt_ > stallAfter;
    }
    // The cry from its start, or none, from the next buffer on.
    void playCry(Player cry) {
        SDL_LockAudioDevice(id_);
        cry_ = std::move(cry);
        at_ = 0;
        tail_ = 0;
        cryDone_ = !cry_.file;
        SDL_UnlockAudioDevice(id_);
    }

private:
    void fill(Uint8* out, int bytes) {
        ++begun_;
        if (synth_) {
            synth_->render(reinterpret_cast<int16_t*>(out), bytes / 2 / outputChannels);
        } else {
            std::memset(out, 0, std::size_t(bytes));
        }
        if (!cryDone_) {
            const Bytes& samples = *cry_.file;
            const std::size_t count = std::min(std::size_t(bytes), samples.size() - at_);
            SDL_MixAudioFormat(out, samples.data() + at_, AUDIO_S16SYS, Uint32(count), cry_.volume);
            at_ += count;
            if (count < std::size_t(bytes) && ++tail_ >= cryTailBuffers) cryDone_ = true;
        }
        ++mixed_;
    }

    std::shared_ptr<MidiSynth> synth_;
    // The callback's, but for playCry, which holds the device's lock.
    Player cry_;
    std::size_t at_ = 0;
    int tail_ = 0;
    std::atomic<bool> cryDone_;
    std::atomic<uint64_t> begun_ = 0;
    std::atomic<uint64_t> mixed_ = 0;
    SDL_AudioDeviceID id_ = 0;
    // The worker's.
    uint64_t mixedSeen_ = 0;
    Clock::time_point mixedSeenAt_ = Clock::now();
};

class MixerOutput final : public SoundOutput {
public:
    explicit MixerOutput(const SoundSettings& settings)
        : settings_(settings), synth_(std::make_shared<MidiSynth>(settings.soundFont)) {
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
        if (kind == PlayerKind::Music && synth_) synth_->setGain(music_.volume / 128.0);
    }

    void setFile(PlayerKind kind, const std::string& fileName) override {
        if (auto fault = bareNameFault(fileName)) {
            warnings_.warn("refusing the sound file name " + quoted(fileName) + ": " + *fault +
                           "; only files of " + quoted(settings_.soundsDirectory) +
                           " are played, and the player keeps its file");
            return;
        }
        auto [known, added] = files_.try_emplace({kind, fileName});
        if (added) known->second = load(kind, fileName);
        player(kind).file = known->second;
    }

    // A cry started again plays from its beginning.
    void start(PlayerKind kind) override {
        if (kind == PlayerKind::Music && music_.file && synth_) {
            synth_->play(*music_.file);
            if (openMusicDevice()) return;
        } else if (kind == PlayerKind::Effect && effect_.file && startCry()) {
            return;
        }
        stop(kind);
    }

    void stop(PlayerKind kind) override {
        if (kind == PlayerKind::Music) {
            if (synth_) synth_->stop();
            return;
        }
        cryStream_.reset();
        if (musicDevice_) musicDevice_->playCry({});
    }

    std::optional<std::chrono::milliseconds> idle() override {
        if (!driver_) return std::nullopt;
        const auto now = Clock::now();
        const bool stalled = musicDevice_ && musicDevice_->stalled(now);
        // Closing the device would wait for the server too. SDL's PipeWire driver tells of no
        // loss: there a stream no longer asked for is a lost one, closed below.
        if (stalled && driver_ != Driver::PipeWire) {
            warnings_.warn("the sound server stopped answering (audio driver \"" + driverName() +
                           "\"); playing on silently until it answers again");
            return checkEvery;
        }
        if (stalled || lost()) {
            closeLost();
            return std::nullopt;
        }
        if (cryStream_ && !cryStream_->cryPlaying()) cryStream_.reset();
        const bool cryPlaying = (musicDevice_ && musicDevice_->cryPlaying()) ||
                                (cryStream_ && cryStream_->cryPlaying());
        if ((synth_ && synth_->sounding()) || cryPlaying) soundedAt_ = now;
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - soundedAt_);
        if (quiet >= settings_.restAfter) {
            closeAudio();
            return std::nullopt;
        }
        return std::min(settings_.restAfter - quiet, cryPlaying ? cryCheckEvery : checkEvery);
    }

private:
    Player& player(PlayerKind kind) { return kind == PlayerKind::Music ? music_ : effect_; }

    // The music's file checked, or the cry's decoded; null after a warning.
    std::shared_ptr<const Bytes> load(PlayerKind kind, const std::string& name) {
        // A relative directory would be read from the working directory, which is never ours.
        if (!settings_.soundsDirectory.is_absolute()) {
            warnings_.warn("the sounds directory " + quoted(settings_.soundsDirectory) +
                           " is not an absolute path; playing without sound files");
            return nullptr;
        }
        const auto path = settings_.soundsDirectory / name;
        FileBytes file = readRegularFile(path, largestSoundFile + 1);
        if (!file.fault && file.bytes.size() > largestSoundFile) {
            file.fault = "the file is larger than 64 MiB";
        }
        if (file.fault) {
            warnings_.warn("cannot open " + quoted(path) + ": " + *file.fault +
                           "; playing without it");
            return nullptr;
        }
        Bytes samples;
        const auto fault =
            kind == PlayerKind::Music ? midiFault(file.bytes) : decodeCry(file.bytes, samples);
        if (fault) {
            warnings_.warn("cannot play " + quoted(path) + ": " + *fault + "; playing without it");
            return nullptr;
        }
        return std::make_shared<const Bytes>(
            std::move(kind == PlayerKind::Music ? file.bytes : samples));
    }

    // SDL's audio, started afresh after a lost device, so that the next sound finds the server.
    bool startAudio() {
        if (driver_ && lost()) closeLost();
        if (driver_) return true;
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
        const std::string name = driverName();
        driver_ = name == "disk" || name == "dummy" ? Driver::OneStream
                  : name == "pipewire"              ? Driver::PipeWire
                                                    : Driver::StreamPerCry;
        return true;
    }

    std::unique_ptr<Device> openDevice(std::shared_ptr<MidiSynth> synth, Player cry, int frames) {
        auto device = std::make_unique<Device>(std::move(synth), std::move(cry), frames);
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
        const int frames = driver_ == Driver::StreamPerCry ? serverBufferFrames
                           : driver_ == Driver::PipeWire   ? pipeWireBufferFrames
                                                           : bufferFrames;
        musicDevice_ = openDevice(synth_, {}, frames);
        // SDL stays up only for a cry still playing on its own stream.
        if (!musicDevice_ && !cryStream_) closeAudio();
        return bool(musicDevice_);
    }

    // The music's device plays the cry again where it holds the cry. Otherwise a new stream
    // starts with it, opened before the last cry's closes, which may wait for its callback.
    bool startCry() {
        if (!startAudio()) return false;
        if (driver_ != Driver::StreamPerCry) {
            if (!openMusicDevice()) return false;
            musicDevice_->playCry(effect_);
            return true;
        }
        cryStream_ = openDevice(nullptr, effect_, serverBufferFrames);
        return bool(cryStream_);
    }

    // SDL is only the sound's: all of it goes, with its threads and its server connection.
    void closeAudio() {
        if (!driver_) return;
        cryStream_.reset();
        // The music fades out as at a stop, waited for at most half the 100 ms Exit gives us.
        if (musicDevice_ && synth_) {
            synth_->stop();
            for (int waited = 0; waited < 50 && synth_->sounding(); waited += 2) SDL_Delay(2);
        }
        musicDevice_.reset();
        SDL_Quit();
        driver_.reset();
    }

    bool lost() const {
        return (musicDevice_ && musicDevice_->lost()) || (cryStream_ && cryStream_->lost());
    }

    void closeLost() {
        warnings_.warn(deviceFault,
                       "the sound server went away (audio driver \"" + driverName() +
                           "\"); playing on silently, and the sound comes back with the next "
                           "sound once the server is back");
        closeAudio();
    }

    const SoundSettings settings_;
    Warnings warnings_;
    // Each file read, checked and loaded once, a refused one remembered as null: the game
    // sets its music file at every start.
    std::map<std::pair<PlayerKind, std::string>, std::shared_ptr<const Bytes>> files_;
    std::shared_ptr<MidiSynth> synth_;  // null without a SoundFont
    Player music_;
    Player effect_;
    std::optional<Driver> driver_;         // while SDL's audio is initialised
    std::unique_ptr<Device> musicDevice_;  // also the cry's on a driver of one stream
    std::unique_ptr<Device> cryStream_;
    Clock::time_point soundedAt_;
};

}  // namespace

std::optional<std::string> decodeCry(std::span<const uint8_t> bytes, Bytes& samples) {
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
    // Before the conversion makes room for it at the output's rate.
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

SoundOutput* brelmoorMakeOutput(const SoundSettings& settings) { return new MixerOutput(settings); }
