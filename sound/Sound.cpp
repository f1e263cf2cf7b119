// SPDX-License-Identifier: MIT
#include "sound/Sound.h"

#include "sound/SoundFileChecks.h"

#include <dlfcn.h>
#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>

namespace {

// Plays the game's sounds on a worker thread, so that callers never wait for the audio device.
// Players turn their calls into tasks on a shared queue, and the worker runs these in order
// against an output that its first task loads from a separate module. Between tasks the worker
// asks the output when it next wants attention. Tasks may be queued before open() starts the
// thread. Closing lets queued tasks finish, within a time limit if the owner sets one.
std::filesystem::path besideProgram(const std::filesystem::path& relative) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /opt/game/bin/game and a relative path of ../sounds give /opt/game/sounds. If
    // the link cannot be read the path is empty, so not absolute, and the mixer output then loads
    // no sound files.
    return error ? std::filesystem::path() : (program.parent_path() / relative).lexically_normal();
}

// Never unloaded: SDL and FluidSynth keep threads and state that must not be unmapped.
std::unique_ptr<SoundOutput> loadOutput(const SoundSettings& settings) {
    const std::string& path = settings.mixerModule.native();
    // The loader would open a named pipe and wait, and hold its lock meanwhile.
    const std::optional<std::string> fault = readRegularFile(path, 0).fault;
    void* module = fault ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto make = reinterpret_cast<decltype(&brelmoorMakeOutput)>(
        module ? dlsym(module, "brelmoorMakeOutput") : nullptr);
    if (make) return std::unique_ptr<SoundOutput>(make(settings));
    // dlerror() is null when the library loaded and the symbol exists with a null address, hence
    // the fallback text below.
    const char* why = fault ? fault->c_str() : dlerror();
    Warnings::print("cannot load the sound output " + quoted(path) + ": " +
                    (why ? why : "it is not the game's sound output") + "; playing without sound");
    return nullptr;
}

}  // namespace

SoundSettings::SoundSettings()
    : soundsDirectory(besideProgram(BRELMOOR_SOUNDS_FOLDER)),
      soundFont(BRELMOOR_SOUNDFONT),
      mixerModule(besideProgram(BRELMOOR_MIXER_MODULE)) {}

struct Sound::Queue {
    // The first task makes the output; the thread closes it at its end.
    using Task = std::function<void(std::unique_ptr<SoundOutput>&)>;

    void post(Task task) {
        std::lock_guard lock(mutex);
        // After a stop new tasks are dropped, but those already queued still run.
        if (!stopping) tasks.push_back(std::move(task));
        changed.notify_all();
    }
    void stop() {
        std::lock_guard lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    void run() {
        pthread_setname_np(pthread_self(), "sound worker");
        using Clock = std::chrono::steady_clock;
        std::unique_ptr<SoundOutput> output;
        auto askAt = Clock::time_point::max();
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait_until(lock, askAt, [this] { return !tasks.empty() || stopping; });
            // A thread left behind finds its queue emptied.
            if (stopping && tasks.empty()) break;
            // Woken by its time with nothing queued, it asks the output again.
            Task task = tasks.empty() ? Task() : std::move(tasks.front());
            if (task) tasks.pop_front();
            // Taken under the lock: idle() is asked only when no further task was waiting, so a
            // burst of calls is not slowed by it.
            const bool last = tasks.empty();
            busy = true;
            lock.unlock();
            // Memory may run out as a file loads: the game plays on without sound.
            try {
                if (task) task(output);
                const auto after = last && output ? output->idle() : std::nullopt;
                // An answer of 500 ms wakes the loop half a second later with an empty task, to
                // ask again; no answer means sleeping until a post or a stop.
                askAt = after ? Clock::now() + *after : Clock::time_point::max();
            } catch (const std::bad_alloc&) {
                // Later player tasks find no output and do nothing, as the task that makes it ran
                // once.
                output.reset();
                Warnings::print("out of memory while loading the sound; playing without sound");
            }
            // The task's captures go before the caller can hear that the thread is idle.
            task = nullptr;
            lock.lock();
            busy = false;
            changed.notify_all();
        }
        // Closed before the owner hears of the end, which it may wait for only so long.
        lock.unlock();
        output.reset();
        lock.lock();
        running = false;
        changed.notify_all();
    }

    std::mutex mutex;
    // Shared by the worker and the threads waiting on it, so notify_all is needed: notify_one
    // could wake the wrong one.
    std::condition_variable changed;
    std::deque<Task> tasks;
    bool running = false;
    // Covers the task already taken off the queue, which an empty queue alone would not show.
    bool busy = false;
    bool stopping = false;
};

class Sound::Player final : public SoundPlayer {
public:
    Player(std::shared_ptr<Queue> queue, PlayerKind kind) : queue_(std::move(queue)), kind_(kind) {}
    ~Player() override { StopPlayback(); }

    void SetVolume(int32_t volume) override { post(&SoundOutput::setVolume, volume); }
    void SetFile(const std::string& fileName) override { post(&SoundOutput::setFile, fileName); }
    void StartPlayback() override { post(&SoundOutput::start); }
    void StopPlayback() override { post(&SoundOutput::stop); }

private:
    template <typename... Parameters, typename... Arguments>
    void post(void (SoundOutput::*call)(PlayerKind, Parameters...), Arguments... arguments) {
        // Captures copies and not the player, which may be destroyed before the worker gets here.
        queue_->post([=, kind = kind_](auto& output) {
            if (output) (*output.*call)(kind, arguments...);
        });
    }

    std::shared_ptr<Queue> queue_;
    PlayerKind kind_;
};

Sound::Sound(SoundSettings settings)
    : Sound([settings = std::move(settings)] { return loadOutput(settings); }) {}

Sound::Sound(MakeOutput makeOutput) : queue_(std::make_shared<Queue>()) {
    // Needs no lock, since no other thread has the queue yet. Being first, it makes the output
    // before any player's task runs.
    queue_->tasks.push_back([make = std::move(makeOutput)](auto& output) { output = make(); });
}

Sound::~Sound() {
    queue_->stop();
    if (thread_.joinable()) thread_.join();
}

void Sound::open() {
    // Held while the thread starts, so the worker cannot pass its own lock before running is set.
    std::lock_guard lock(queue_->mutex);
    if (queue_->running || queue_->stopping) return;
    try {
        thread_ = std::thread([queue = queue_] { queue->run(); });
        queue_->running = true;
    } catch (const std::system_error& error) {
        queue_->stopping = true;
        Warnings::print("cannot start the sound's thread: " + error.code().message() +
                        "; playing without sound");
    }
}

std::unique_ptr<SoundPlayer> Sound::makeMusicPlayer() {
    return std::make_unique<Player>(queue_, PlayerKind::Music);
}

std::unique_ptr<SoundPlayer> Sound::makeEffectPlayer() {
    return std::make_unique<Player>(queue_, PlayerKind::Effect);
}

void Sound::waitUntilIdle() {
    Queue& queue = *queue_;
    std::unique_lock lock(queue.mutex);
    queue.changed.wait(lock,
                       [&] { return !queue.running || (queue.tasks.empty() && !queue.busy); });
}

bool Sound::closeWithin(std::chrono::milliseconds longest) {
    queue_->stop();
    std::unique_lock lock(queue_->mutex);
    const bool ended = queue_->changed.wait_for(lock, longest, [this] { return !queue_->running; });
    // Ends a late worker after its current task. Detached, it keeps the queue alive through its
    // own shared pointer.
    if (!ended) queue_->tasks.clear();
    lock.unlock();
    if (thread_.joinable()) ended ? thread_.join() : thread_.detach();
    return ended;
}
