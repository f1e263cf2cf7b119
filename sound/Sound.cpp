// SPDX-License-Identifier: MIT
#include "sound/Sound.h"

#include "sound/OutputModule.h"
#include "sound/SoundFileChecks.h"
#include "sound/SoundWorker.h"
#include "sound/Warnings.h"

#include <dlfcn.h>

#include <cstdio>
#include <new>
#include <optional>
#include <string>

// Used on the worker thread only.
struct Sound::Output {
    SoundSettings settings;
    std::unique_ptr<SoundOutput> output;

    void load();
    // Runs one call on the output; without one, after its warning, every call is silent.
    template <class Call>
    void run(Call call);
};

namespace {

void warn(const std::string& message) { printSoundWarning(message); }

// Each call of a player is queued as it is for the worker, which makes it on the output.
class QueuedPlayer final : public SoundPlayer {
public:
    QueuedPlayer(std::shared_ptr<SoundWorker> worker, std::shared_ptr<Sound::Output> output,
                 PlayerKind kind)
        : worker_(std::move(worker)), output_(std::move(output)), kind_(kind) {}
    ~QueuedPlayer() override {
        post([](SoundOutput& output, PlayerKind kind) { output.stop(kind); });
    }

    void SetVolume(int32_t volume) override {
        post([volume](SoundOutput& output, PlayerKind kind) { output.setVolume(kind, volume); });
    }
    void SetFile(const std::string& fileName) override {
        post([fileName](SoundOutput& output, PlayerKind kind) { output.setFile(kind, fileName); });
    }
    void StartPlayback() override {
        post([](SoundOutput& output, PlayerKind kind) { output.start(kind); });
    }
    void StopPlayback() override {
        post([](SoundOutput& output, PlayerKind kind) { output.stop(kind); });
    }

private:
    template <class Call>
    void post(Call call) {
        worker_->post([output = output_, kind = kind_, call] {
            output->run([&](SoundOutput& o) { call(o, kind); });
        });
    }

    std::shared_ptr<SoundWorker> worker_;
    std::shared_ptr<Sound::Output> output_;
    PlayerKind kind_ = PlayerKind::Music;
};

}  // namespace

Sound::Sound(SoundSettings settings, Opening opening)
    : output_(std::make_shared<Output>(Output{std::move(settings), nullptr})),
      worker_(std::make_shared<SoundWorker>(opening == Opening::OnRequest, [output = output_] {
          return output->output ? output->output->idle() : std::nullopt;
      })) {
    if (worker_->fault()) {
        warn("cannot start the sound's thread: " + *worker_->fault() + "; playing without sound");
    }
    worker_->post([output = output_] { output->load(); });
}

// The output closes on the worker, after the calls still queued.
Sound::~Sound() {
    worker_->post([output = output_] { output->output.reset(); });
}

bool Sound::closeWithin(std::chrono::milliseconds longest) {
    worker_->post([output = output_] { output->output.reset(); });
    return worker_->finishWithin(longest);
}

void Sound::open() { worker_->release(); }

// The module stays loaded once loaded: SDL and FluidSynth keep threads and state of their
// own, which must not be unmapped under them; the process frees it at its end.
void Sound::Output::load() {
    const std::string& path = settings.mixerModule.native();
    // The loader would open a named pipe and wait, and hold its lock meanwhile.
    std::optional<std::string> fault = regularFileFault(path);
    void* module = fault ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto makeOutput =
        module ? reinterpret_cast<MakeOutputFunction>(dlsym(module, makeOutputName)) : nullptr;
    if (!makeOutput) {
        const char* why = fault ? nullptr : dlerror();
        if (!fault) fault = why ? why : "it is not the game's sound output";
        warn("cannot load the sound output " + quoted(path) + ": " + *fault +
             "; playing without sound");
        return;
    }
    try {
        output.reset(makeOutput(settings));
    } catch (const std::bad_alloc&) {
        warn("out of memory while loading the sound; playing without sound");
    }
}

// Memory may run out while a file loads; the game goes on without sound rather than end.
template <class Call>
void Sound::Output::run(Call call) {
    if (!output) return;
    try {
        call(*output);
    } catch (const std::bad_alloc&) {
        output.reset();
        warn("out of memory while loading the sound; playing without sound");
    }
}

std::unique_ptr<SoundPlayer> Sound::makeMusicPlayer() {
    return std::make_unique<QueuedPlayer>(worker_, output_, PlayerKind::Music);
}

std::unique_ptr<SoundPlayer> Sound::makeEffectPlayer() {
    return std::make_unique<QueuedPlayer>(worker_, output_, PlayerKind::Effect);
}

void Sound::waitUntilIdle() { worker_->waitUntilIdle(); }
