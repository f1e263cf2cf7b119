// SPDX-License-Identifier: MIT
#include "sound/Sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OnFile = std::function<void(const std::string&)>;
using Idle = std::function<std::optional<std::chrono::milliseconds>()>;

// An output that plays nothing and rests as it is told: the sound's own thread alone. Each
// file set runs the test's work on that thread.
class QuietOutput final : public SoundOutput {
public:
    QuietOutput(OnFile onFile, Idle idle) : onFile_(std::move(onFile)), idle_(std::move(idle)) {}
    void setVolume(PlayerKind, int32_t) override {}
    void setFile(PlayerKind, const std::string& name) override {
        if (onFile_) onFile_(name);
    }
    void start(PlayerKind) override {}
    void stop(PlayerKind) override {}
    std::optional<std::chrono::milliseconds> idle() override {
        return idle_ ? idle_() : std::nullopt;
    }

private:
    OnFile onFile_;
    Idle idle_;
};

Sound::MakeOutput quietOutput(OnFile onFile, Idle idle = {}) {
    return [onFile, idle] { return std::make_unique<QuietOutput>(onFile, idle); };
}

bool soundWorkerThreadRuns() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "sound worker") return true;
    }
    return false;
}

// The player outlives the sound, as the game's window may, and calls it after its close.
TEST(SoundWorker, FinishingCarriesOutTheQueuedTasksInOrder) {
    std::string done;
    Sound sound(quietOutput([&done](const std::string& name) {
        std::this_thread::sleep_for(10ms);
        done += name;
    }));
    sound.open();
    auto music = sound.makeMusicPlayer();
    for (const char* name : {"a", "b", "c"}) music->SetFile(name);
    EXPECT_TRUE(sound.closeWithin(10s));
    EXPECT_EQ(done, "abc");
    EXPECT_FALSE(soundWorkerThreadRuns());
}

// As a thread stuck in a system call: the owner goes on without it, and once the task
// returns the thread ends by itself, touching nothing of the sound's that has gone (the
// sanitizer build checks that) and carrying out none of the tasks queued behind it.
TEST(SoundWorker, AThreadStuckInATaskIsLeftBehindAndEndsByItself) {
    std::promise<void> started;
    std::promise<void> unstick;
    std::shared_future<void> stuck = unstick.get_future().share();
    auto laterRan = std::make_shared<std::atomic<bool>>(false);
    auto sound = std::make_unique<Sound>(quietOutput([&started, stuck, laterRan](auto& name) {
        if (name == "later") *laterRan = true;
        if (name != "stuck") return;
        started.set_value();
        stuck.wait();
    }));
    sound->open();
    auto music = sound->makeMusicPlayer();
    music->SetFile("stuck");
    music->SetFile("later");
    started.get_future().wait();

    EXPECT_FALSE(sound->closeWithin(100ms));
    sound.reset();
    EXPECT_TRUE(soundWorkerThreadRuns());
    unstick.set_value();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (soundWorkerThreadRuns() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(soundWorkerThreadRuns());
    EXPECT_FALSE(*laterRan);
}

// The output closes its device a while after the last sound, on the thread's own time:
// it is asked again after the time it names, and not at all once it names none, so a
// sound at rest wakes for nothing.
TEST(SoundWorker, AsksWhenIdleAgainOnlyAfterTheTimeItWasTold) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    Sound sound(quietOutput({}, [asked]() -> std::optional<std::chrono::milliseconds> {
        if (++*asked < 4) return 50ms;
        return std::nullopt;
    }));
    sound.open();
    auto effect = sound.makeEffectPlayer();
    effect->StartPlayback();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(*asked, 4);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(*asked, 4);
    effect->StartPlayback();
    sound.waitUntilIdle();
    EXPECT_EQ(*asked, 5);
}

}  // namespace
