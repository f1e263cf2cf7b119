// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// One thread that carries out tasks one at a time, in the order they were posted.
// Posting only queues, so the caller never waits for the work itself.
class SoundWorker {
public:
    // Asked whenever nothing is queued, and again after the time it returns, if any.
    using WhenIdle = std::function<std::optional<std::chrono::milliseconds>()>;

    // A held worker only queues its tasks until release(). Without a thread (the process
    // may have too many) it drops every task, and fault() says why.
    explicit SoundWorker(bool held = false, WhenIdle whenIdle = {});
    // Carries out the tasks still queued, then ends the thread; a worker that is still
    // held carries out nothing.
    ~SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;

    const std::optional<std::string>& fault() const { return fault_; }

    void post(std::function<void()> task);
    void release();
    // Blocks until every task posted before this call has been carried out; a held
    // worker must be released first.
    void waitUntilIdle();
    // As the destructor, but waits at most this long; a thread still busy then, as one stuck
    // in a system call, is left behind to drop the tasks queued and end once its task
    // returns. Returns whether the thread has ended. Later tasks are dropped.
    bool finishWithin(std::chrono::milliseconds longest);

private:
    // Shared with the thread, so a thread left behind never outlives what it uses.
    struct Queue;
    static void run(const std::shared_ptr<Queue>& queue);
    void stop();

    std::shared_ptr<Queue> queue_;
    std::optional<std::string> fault_;
    std::thread thread_;
};
