// SPDX-License-Identifier: MIT
#include "sound/Sound.h"

#include "sound/OutputModule.h"
#include "sound/PlayerInputs.h"
#include "sound/RegularFile.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

struct Sound::Output {
    SoundSettings settings;
    // Set on the worker thread, and used there only.
    const OutputCalls* calls = nullptr;
    SoundOutput* open = nullptr;

    void load();
    void close();
};

namespace {

// Each call of a player is queued as it is for the worker, which makes it on the
// player's place in the output.
class QueuedPlayer final : public SoundPlayer {
public:
    QueuedPlayer(SoundWorker& worker, std::shared_ptr<Sound::Output> output, bool music)
        : worker_(worker), place_(std::make_shared<Place>(Place{std::move(output), nullptr})) {
        worker_.post([place = place_, music] {
            if (place->output->open)
                place->player = place->output->calls->addPlayer(place->output->open, music);
        });
    }
    ~QueuedPlayer() override {
        call([](const OutputCalls& calls, SoundOutput* output, OutputPlayer* player) {
            calls.removePlayer(output, player);
        });
    }

    void SetVolume(int32_t volume) override {
        call([volume](const OutputCalls& calls, SoundOutput* output, OutputPlayer* player) {
            calls.setVolume(output, player, volume);
        });
    }
    void SetFile(const std::string& fileName) override {
        call([fileName](const OutputCalls& calls, SoundOutput* output, OutputPlayer* player) {
            calls.setFile(output, player, fileName.data(), fileName.size());
        });
    }
    void StartPlayback() override {
        call([](const OutputCalls& calls, SoundOutput* output, OutputPlayer* player) {
            calls.start(output, player);
        });
    }
    void StopPlayback() override {
        call([](const OutputCalls& calls, SoundOutput* output, OutputPlayer* player) {
            calls.stop(output, player);
        });
    }

private:
    // The player's place in the output, made by the worker; without an output, after its
    // warning, every call is silent.
    struct Place {
        std::shared_ptr<Sound::Output> output;
        OutputPlayer* player = nullptr;
    };

    template <class Call>
    void call(Call work) {
        worker_.post([place = place_, work] {
            if (place->player) work(*place->output->calls, place->output->open, place->player);
        });
    }

    SoundWorker& worker_;
    std::shared_ptr<Place> place_;
};

}  // namespace

Sound::Sound(SoundSettings settings, Opening opening)
    : output_(std::make_shared<Output>(Output{std::move(settings)})),
      worker_(opening == Opening::OnRequest) {
    worker_.post([output = output_] { output->load(); });
}

// The output closes on the worker, after the calls still queued.
Sound::~Sound() {
    worker_.post([output = output_] { output->close(); });
}

bool Sound::closeWithin(std::chrono::milliseconds longest) {
    worker_.post([output = output_] { output->close(); });
    return worker_.finishWithin(longest);
}

void Sound::open() { worker_.release(); }

// The module stays loaded once loaded: SDL and FluidSynth keep threads and state of their
// own, which must not be unmapped under them; the process frees it at its end.
void Sound::Output::load() {
    const std::string& path = settings.mixerModule.native();
    // The loader would open a named pipe and wait, and hold its lock meanwhile.
    std::optional<std::string> fault = regularFileFault(path);
    void* module = fault ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto outputCalls =
        module ? reinterpret_cast<OutputCallsFunction>(dlsym(module, outputCallsName)) : nullptr;
    if (!outputCalls) {
        const char* why = fault ? nullptr : dlerror();
        if (!fault) fault = why ? why : "it is not the game's sound output";
        std::fprintf(
            stderr, "brelmoor: sound: cannot load the sound output %s: %s; playing without sound\n",
            quoted(path).c_str(), fault->c_str());
        return;
    }
    calls = outputCalls();
    const OutputSettings c{settings.soundsDirectory.c_str(), settings.soundFont.c_str()};
    open = calls->open(&c);
}

void Sound::Output::close() {
    if (open) calls->close(open);
    open = nullptr;
}

std::unique_ptr<SoundPlayer> Sound::makePlayer(bool music) {
    return std::make_unique<QueuedPlayer>(worker_, output_, music);
}

std::unique_ptr<SoundPlayer> Sound::makeMusicPlayer() { return makePlayer(true); }

std::unique_ptr<SoundPlayer> Sound::makeEffectPlayer() { return makePlayer(false); }

void Sound::waitUntilIdle() { worker_.waitUntilIdle(); }
