// SPDX-License-Identifier: MIT
#include "sound/Sound.h"

#include "sound/OutputModule.h"
#include "sound/SoundFileChecks.h"
#include "sound/SoundWorker.h"
#include "sound/Warnings.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace {

void warn(const std::string& message) { printSoundWarning(message); }

// Each call of a player is queued as it is for the worker, which makes it on the output.
class QueuedPlayer final : public SoundPlayer {
public:
    QueuedPlayer(std::shared_ptr<SoundWorker> worker, PlayerKind kind)
        : worker_(std::move(worker)), kind_(kind) {}
    ~QueuedPlayer() override { StopPlayback(); }

    void SetVolume(int32_t volume) override {
        worker_->post(
            [kind = kind_, volume](SoundOutput& output) { output.setVolume(kind, volume); });
    }
    void SetFile(const std::string& fileName) override {
        worker_->post(
            [kind = kind_, fileName](SoundOutput& output) { output.setFile(kind, fileName); });
    }
    void StartPlayback() override {
        worker_->post([kind = kind_](SoundOutput& output) { output.start(kind); });
    }
    void StopPlayback() override {
        worker_->post([kind = kind_](SoundOutput& output) { output.stop(kind); });
    }

private:
    std::shared_ptr<SoundWorker> worker_;
    PlayerKind kind_ = PlayerKind::Music;
};

// The module stays loaded once loaded: SDL and FluidSynth keep threads and state of their
// own, which must not be unmapped under them; the process frees it at its end.
std::unique_ptr<SoundOutput> loadOutput(const SoundSettings& settings) {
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
        return nullptr;
    }
    return std::unique_ptr<SoundOutput>(makeOutput(settings));
}

}  // namespace

Sound::Sound(SoundSettings settings, Opening opening)
    : worker_(std::make_shared<SoundWorker>(
          [settings = std::move(settings)] { return loadOutput(settings); },
          opening == Opening::OnRequest)) {
    if (worker_->fault()) {
        warn("cannot start the sound's thread: " + *worker_->fault() + "; playing without sound");
    }
}

// The output closes on the worker, after the calls still queued.
Sound::~Sound() { worker_->closeOutput(); }

bool Sound::closeWithin(std::chrono::milliseconds longest) {
    worker_->closeOutput();
    return worker_->finishWithin(longest);
}

void Sound::open() { worker_->release(); }

std::unique_ptr<SoundPlayer> Sound::makeMusicPlayer() {
    return std::make_unique<QueuedPlayer>(worker_, PlayerKind::Music);
}

std::unique_ptr<SoundPlayer> Sound::makeEffectPlayer() {
    return std::make_unique<QueuedPlayer>(worker_, PlayerKind::Effect);
}

void Sound::waitUntilIdle() { worker_->waitUntilIdle(); }
