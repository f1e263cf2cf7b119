// SPDX-License-Identifier: MIT
#include "OutputLibraries.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL2/SDL.h>
#include <portaudio.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace outputs {

// Plays one generated signal through a choice of four audio libraries, so that they can be
// compared on the same sound. openOutput picks a class by name; its constructor opens the device
// and starts playback, and from then on a library callback or a thread of the class pulls blocks
// through Signal::fill. The play positions have no lock, so one thread at a time may call fill,
// while a cry is asked for through an atomic flag. Constructors report failure in `fault` instead
// of throwing, so destructors also run on half-opened outputs and check what there is to release.
void Signal::fill(int16_t* out, std::size_t frames) {
    // Taking the request clears it, so several made within one block start one cry, and one made
    // during a cry starts it again from its first sample.
    if (cryAsked_.exchange(false)) cryAt_ = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Summed as int so that the clamp below sees the true value: 30000 + 10000 becomes
            // 32767 instead of wrapping round. The cry is mono and goes equally to each channel.
            int sample = music_.empty() ? 0 : music_[musicAt_ + std::size_t(c)];
            if (cryAt_ < cry_.size()) sample += cry_[cryAt_];
            out[f * channels + std::size_t(c)] = int16_t(std::clamp(sample, -32768, 32767));
        }
        // Moves by whole frames, so the music must hold complete stereo pairs for the wrap to land
        // on a left sample again.
        if (!music_.empty()) musicAt_ = (musicAt_ + channels) % music_.size();
        if (cryAt_ < cry_.size()) ++cryAt_;
    }
}

namespace {

// SDL's own audio thread calls back for each block; SDL_mixer sits on this.
class SdlOutput : public Output {
public:
    SdlOutput(Signal& signal, std::string& fault) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            fault = SDL_GetError();
            return;
        }
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = channels;
        want.samples = blockFrames;
        want.userdata = &signal;
        // SDL gives the length in bytes: 2048 bytes are 512 frames of two 2-byte samples.
        want.callback = [](void* user, Uint8* stream, int bytes) {
            static_cast<Signal*>(user)->fill(reinterpret_cast<int16_t*>(stream),
                                             std::size_t(bytes) / (2 * channels));
        };
        // With no changes allowed, SDL converts to the device's format itself, so fill can count
        // on the format asked for.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            fault = SDL_GetError();
            return;
        }
        // SDL opens a device paused; the callback gets no signal to play until this call.
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SdlOutput() override {
        // Closing ends the callbacks, after which the signal is no longer used.
        if (device_) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID device_ = 0;
};

// OpenAL Soft mixes on its own thread; a source is fed by queueing buffers, which a
// thread of ours refills as they are played, a few a block apart.
class OpenAlOutput : public Output {
public:
    OpenAlOutput(Signal& signal, std::string& fault) : signal_(signal) {
        device_ = alcOpenDevice(nullptr);
        if (!device_) {
            fault = "alcOpenDevice failed";
            return;
        }
        // Mixing periods of one block, as the other libraries are asked for.
        const ALCint attributes[] = {ALC_FREQUENCY, rate, ALC_REFRESH, rate / blockFrames, 0};
        context_ = alcCreateContext(device_, attributes);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            fault = "alcCreateContext failed";
            return;
        }
        alGenSources(1, &source_);
        alGenBuffers(queued, buffers_);
        // All the buffers are filled here before the feeder starts, so fill is not called from two
        // threads. Three blocks hold 1536 frames, about 35 ms of sound.
        for (const ALuint buffer : buffers_) refill(buffer);
        alSourceQueueBuffers(source_, queued, buffers_);
        alSourcePlay(source_);
        feeder_ = std::thread([this] { feed(); });
    }
    ~OpenAlOutput() override {
        // The feeder uses the source and buffers, so it has to end before they are deleted. It
        // notices the flag within about half a block.
        stop_ = true;
        if (feeder_.joinable()) feeder_.join();
        if (context_) {
            alSourceStop(source_);
            // The source goes first, as OpenAL refuses to delete buffers still attached to one.
            alDeleteSources(1, &source_);
            alDeleteBuffers(queued, buffers_);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

private:
    static constexpr int queued = 3;

    // The buffer must not be in the source's queue. alBufferData copies the samples, so the block
    // can live on the stack.
    void refill(ALuint buffer) {
        int16_t block[blockFrames * channels];
        signal_.fill(block, blockFrames);
        alBufferData(buffer, AL_FORMAT_STEREO16, block, sizeof block, rate);
    }
    void feed() {
        // 512 frames at 44100 Hz last 11609 µs, so the loop below looks for played buffers about
        // every 5.8 ms, twice a block.
        const auto blockTime = std::chrono::microseconds(1'000'000LL * blockFrames / rate);
        while (!stop_) {
            ALint done = 0;
            alGetSourcei(source_, AL_BUFFERS_PROCESSED, &done);
            for (; done > 0; --done) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source_, 1, &buffer);
                refill(buffer);
                alSourceQueueBuffers(source_, 1, &buffer);
            }
            ALint state = 0;
            alGetSourcei(source_, AL_SOURCE_STATE, &state);
            // A source that has played its whole queue stops by itself and stays stopped when
            // buffers are added, so it is started again after the refill.
            if (state != AL_PLAYING) alSourcePlay(source_);
            std::this_thread::sleep_for(blockTime / 2);
        }
    }

    Signal& signal_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    ALuint buffers_[queued] = {};
    std::thread feeder_;
    std::atomic<bool> stop_{false};
};

// PortAudio as Debian builds it has no PulseAudio host API; it reaches the server through
// ALSA's "pulse" device, as ALSA programs on a desktop do.
class PortAudioOutput : public Output {
public:
    PortAudioOutput(Signal& signal, std::string& fault) {
        if (Pa_Initialize() != paNoError) {
            fault = "Pa_Initialize failed";
            return;
        }
        // Remembered because Pa_Terminate may only match a Pa_Initialize that succeeded.
        initialised_ = true;
        PaDeviceIndex device = paNoDevice;
        for (PaDeviceIndex d = 0; d < Pa_GetDeviceCount(); ++d) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
            if (info && info->maxOutputChannels > 0 && std::strcmp(info->name, "pulse") == 0)
                device = d;
        }
        if (device == paNoDevice) {
            fault = "no ALSA device \"pulse\" (is libasound2-plugins installed?)";
            return;
        }
        PaStreamParameters output{};
        output.device = device;
        output.channelCount = channels;
        output.sampleFormat = paInt16;
        // One block, about 11.6 ms; PortAudio takes this as a wish and may settle on another
        // latency.
        output.suggestedLatency = double(blockFrames) / rate;
        const auto callback = [](const void*, void* out, unsigned long frames,
                                 const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                 void* user) -> int {
            static_cast<Signal*>(user)->fill(static_cast<int16_t*>(out), frames);
            return paContinue;
        };
        const PaError opened = Pa_OpenStream(&stream_, nullptr, &output, rate, blockFrames,
                                             paNoFlag, callback, &signal);
        if (opened != paNoError || Pa_StartStream(stream_) != paNoError) {
            fault = Pa_GetErrorText(opened);
            stream_ = nullptr;
        }
    }
    ~PortAudioOutput() override {
        if (stream_) {
            // Stopping waits for the callback to finish, so the signal is not used after the
            // close.
            Pa_StopStream(stream_);
            Pa_CloseStream(stream_);
        }
        if (initialised_) Pa_Terminate();
    }

private:
    PaStream* stream_ = nullptr;
    bool initialised_ = false;
};

// libpulse's simple API: a blocking write of each block from a thread of ours, with the
// server asked to hold two blocks.
class PulseSimpleOutput : public Output {
public:
    PulseSimpleOutput(Signal& signal, std::string& fault) : signal_(signal) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, rate, channels};
        const uint32_t block = blockFrames * channels * 2;
        // In order: the largest buffer, the target fill, the prebuffer, the smallest request and
        // the recording fragment. A block is 2048 bytes, so the target is 4096, about 23 ms; -1
        // leaves a value to the server.
        const pa_buffer_attr buffering{uint32_t(-1), 2 * block, uint32_t(-1), block, uint32_t(-1)};
        int error = 0;
        pulse_ = pa_simple_new(nullptr, "output_bench", PA_STREAM_PLAYBACK, nullptr, "tune",
                               &format, nullptr, &buffering, &error);
        if (!pulse_) {
            fault = pa_strerror(error);
            return;
        }
        // Started last, as write() needs the open connection.
        writer_ = std::thread([this] { write(); });
    }
    ~PulseSimpleOutput() override {
        stop_ = true;
        // The writer must be done with the connection before it is freed; there is no writer to
        // join when opening failed.
        if (writer_.joinable()) writer_.join();
        if (pulse_) pa_simple_free(pulse_);
    }

private:
    void write() {
        int16_t block[blockFrames * channels];
        int error = 0;
        while (!stop_) {
            signal_.fill(block, blockFrames);
            // Blocks until the server has room, which paces the loop without a sleep.
            if (pa_simple_write(pulse_, block, sizeof block, &error) < 0) break;
        }
    }

    Signal& signal_;
    pa_simple* pulse_ = nullptr;
    std::thread writer_;
    std::atomic<bool> stop_{false};
};

// Success is judged by `fault` alone, so it must be empty on entry or a working output is thrown
// away. On failure the output's destructor releases whatever was opened.
template <typename Kind>
std::unique_ptr<Output> opened(Signal& signal, std::string& fault) {
    auto output = std::make_unique<Kind>(signal, fault);
    return fault.empty() ? std::move(output) : nullptr;
}

}  // namespace

// The output keeps using `signal` from another thread, so the signal must outlive it.
std::unique_ptr<Output> openOutput(const std::string& library, Signal& signal, std::string& fault) {
    if (library == "sdl") return opened<SdlOutput>(signal, fault);
    if (library == "openal") return opened<OpenAlOutput>(signal, fault);
    if (library == "portaudio") return opened<PortAudioOutput>(signal, fault);
    if (library == "pulse-simple") return opened<PulseSimpleOutput>(signal, fault);
    fault = "unknown output library \"" + library + "\"";
    return nullptr;
}

}  // namespace outputs
