// SPDX-License-Identifier: MIT
#include "sound/MixerAudio.h"

#include "sound/MixerOutput.h"
#include "sound/PlayerInputs.h"
#include "sound/RegularFile.h"

#include <dlfcn.h>

#include <cstdio>
#include <system_error>

struct MixerAudio::Output {
    MixerSettings settings;
    // Made, used and destroyed on the worker thread only.
    std::unique_ptr<MixerOutput> mixer;

    void load();
};

namespace {

// Both players forward each call to the worker thread as it is, by the player's number.
class MixerPlayer final : public SoundPlayer {
public:
    MixerPlayer(SoundWorker& worker, std::shared_ptr<MixerAudio::Output> output, int player)
        : worker_(worker), output_(std::move(output)), player_(player) {}
    ~MixerPlayer() override {
        call([](MixerOutput& output, int player) { output.removePlayer(player); });
    }

    void SetVolume(int32_t volume) override {
        call([volume](MixerOutput& output, int player) { output.setVolume(player, volume); });
    }
    void SetFile(const std::string& fileName) override {
        call([fileName](MixerOutput& output, int player) { output.setFile(player, fileName); });
    }
    void StartPlayback() override {
        call([](MixerOutput& output, int player) { output.start(player); });
    }
    void StopPlayback() override {
        call([](MixerOutput& output, int player) { output.stop(player); });
    }

private:
    // Without an output, after its warning, every call is silent.
    template <class Call>
    void call(Call work) {
        worker_.post([output = output_, player = player_, work] {
            if (output->mixer) work(*output->mixer, player);
        });
    }

    SoundWorker& worker_;
    std::shared_ptr<MixerAudio::Output> output_;
    int player_;
};

std::filesystem::path besideProgram(const std::filesystem::path& relative) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / relative).lexically_normal();
}

}  // namespace

std::filesystem::path defaultSoundsDirectory() {
    return besideProgram(std::filesystem::path("..") / "share" / "brelmoor" / "sounds");
}

std::filesystem::path defaultSoundFont() { return BRELMOOR_SOUNDFONT; }

std::filesystem::path defaultMixerModule() { return besideProgram(BRELMOOR_MIXER_MODULE); }

MixerAudio::MixerAudio(MixerSettings settings, Opening opening)
    : output_(std::make_shared<Output>(Output{std::move(settings), nullptr})),
      worker_(opening == Opening::OnRequest) {
    worker_.post([output = output_] { output->load(); });
}

// The output closes on the worker, after the calls still queued.
MixerAudio::~MixerAudio() {
    worker_.post([output = output_] { output->mixer.reset(); });
}

bool MixerAudio::closeWithin(std::chrono::milliseconds longest) {
    worker_.post([output = output_] { output->mixer.reset(); });
    return worker_.finishWithin(longest);
}

void MixerAudio::open() { worker_.release(); }

// The module stays loaded once loaded: SDL and FluidSynth keep threads and state of their
// own, which must not be unmapped under them; the process frees it at its end.
void MixerAudio::Output::load() {
    const std::string& path = settings.mixerModule.native();
    // The loader would open a named pipe and wait, and hold its lock meanwhile.
    std::optional<std::string> fault = regularFileFault(path);
    void* module = fault ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto openMixer =
        module ? reinterpret_cast<OpenMixerFunction>(dlsym(module, openMixerName)) : nullptr;
    if (!openMixer) {
        const char* why = fault ? nullptr : dlerror();
        if (!fault) fault = why ? why : "it is not the game's sound output";
        std::fprintf(
            stderr, "brelmoor: sound: cannot load the sound output %s: %s; playing without sound\n",
            quoted(path).c_str(), fault->c_str());
        return;
    }
    openMixer(settings, mixer);
}

std::unique_ptr<SoundPlayer> MixerAudio::makePlayer(bool music) {
    const int player = players_++;
    worker_.post([output = output_, player, music] {
        if (output->mixer) output->mixer->addPlayer(player, music);
    });
    return std::make_unique<MixerPlayer>(worker_, output_, player);
}

std::unique_ptr<SoundPlayer> MixerAudio::makeMusicPlayer() { return makePlayer(true); }

std::unique_ptr<SoundPlayer> MixerAudio::makeEffectPlayer() { return makePlayer(false); }

void MixerAudio::waitUntilIdle() { worker_.waitUntilIdle(); }
