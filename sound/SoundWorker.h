// SPDX-License-Identifier: MIT
#pragma once

#include "sound/OutputModule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The sound's one thread: it makes the output, then makes the players' calls on it one at a
// time, in the order they were posted. Posting only queues, so the caller never waits for
// the work itself. Whenever nothing is queued it asks the output's idle(), and again after
// the time that returns, if any.
class SoundWorker {
public:
    using Call = std::function<void(SoundOutput&)>;
    // Null after its warning: then every call is dropped.
    using MakeOutput = std::function<std::unique_ptr<SoundOutput>()>;

    // A held worker only queues its calls until release(). Without a thread (the process
    // may have too many) it drops every call, and fault() says why.
    explicit SoundWorker(MakeOutput makeOutput, bool held = false);
    // Makes the calls still queued, then ends the thread; a worker that is still held makes
    // none.
    ~SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;

    const std::optional<std::string>& fault() const { return fault_; }

    void post(Call call);
    // Closes the output after the calls queued; later calls are dropped.
    void closeOutput();
    void release();
    // Blocks until every call posted before this one has been made; a held worker must be
    // released first.
    void waitUntilIdle();
    // As the destructor, but waits at most this long; a thread still busy then, as one stuck
    // in a system call, is left behind to drop the calls queued and end once its call
    // returns. Returns whether the thread has ended. Later calls are dropped.
    bool finishWithin(std::chrono::milliseconds longest);

private:
    // Shared with the thread, so a thread left behind never outlives what it uses.
    struct Queue;
    using Task = std::function<void(std::unique_ptr<SoundOutput>&)>;
    void queue(Task task);
    static void run(const std::shared_ptr<Queue>& queue);
    void stop();

    std::shared_ptr<Queue> queue_;
    std::optional<std::string> fault_;
    std::thread thread_;
};
