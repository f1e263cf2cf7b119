// SPDX-License-Identifier: MIT
#include "sound/SoundWorker.h"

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
using Idle = std::function<std::optional<std::chrono::milliseconds>()>;

// An output that plays nothing and rests as it is told: the worker's own work alone.
class QuietOutput final : public SoundOutput {
public:
    explicit QuietOutput(Idle idle) : idle_(std::move(idle)) {}
    void setVolume(PlayerKind, int32_t) override {}
    void setFile(PlayerKind, const std::string&) override {}
    void start(PlayerKind) override {}
    void stop(PlayerKind) override {}
    std::optional<std::chrono::milliseconds> idle() override {
        return idle_ ? idle_() : std::nullopt;
    }

private:
    Idle idle_;
};

SoundWorker::MakeOutput quietOutput(Idle idle = {}) {
    return [idle] { return std::make_unique<QuietOutput>(idle); };
}

bool soundWorkerThreadRuns() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "sound worker") return true;
    }
    return false;
}

TEST(SoundWorker, FinishingCarriesOutTheQueuedTasksInOrder) {
    std::string done;
    SoundWorker worker(quietOutput());
    for (const char task : {'a', 'b', 'c'}) {
        worker.post([&done, task](SoundOutput&) {
            std::this_thread::sleep_for(10ms);
            done += task;
        });
    }
    EXPECT_TRUE(worker.finishWithin(10s));
    EXPECT_EQ(done, "abc");
    EXPECT_FALSE(soundWorkerThreadRuns());
}

// As a thread stuck in a system call: the owner goes on without it, and once the task
// returns the thread ends by itself, touching nothing of the worker's that has gone (the
// sanitizer build checks that) and carrying out none of the tasks queued behind it.
TEST(SoundWorker, AThreadStuckInATaskIsLeftBehindAndEndsByItself) {
    std::promise<void> started;
    std::promise<void> unstick;
    std::shared_future<void> stuck = unstick.get_future().share();
    auto laterRan = std::make_shared<std::atomic<bool>>(false);
    auto worker = std::make_unique<SoundWorker>(quietOutput());
    worker->post([&started, stuck](SoundOutput&) {
        started.set_value();
        stuck.wait();
    });
    worker->post([laterRan](SoundOutput&) { *laterRan = true; });
    started.get_future().wait();

    EXPECT_FALSE(worker->finishWithin(100ms));
    worker.reset();
    EXPECT_TRUE(soundWorkerThreadRuns());
    unstick.set_value();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (soundWorkerThreadRuns() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(soundWorkerThreadRuns());
    EXPECT_FALSE(*laterRan);
}

// The output closes its device a while after the last sound, on the worker's own time:
// the worker asks it again after the time it names, and not at all once it names none, so
// a worker at rest wakes for nothing.
TEST(SoundWorker, AsksWhenIdleAgainOnlyAfterTheTimeItWasTold) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    SoundWorker worker(quietOutput([asked]() -> std::optional<std::chrono::milliseconds> {
        if (++*asked < 4) return 50ms;
        return std::nullopt;
    }));
    worker.post([](SoundOutput&) {});
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(*asked, 4);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(*asked, 4);
    worker.post([](SoundOutput&) {});
    worker.waitUntilIdle();
    EXPECT_EQ(*asked, 5);
}

}  // namespace
