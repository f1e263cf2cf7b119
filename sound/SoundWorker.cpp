// SPDX-License-Identifier: MIT
#include "sound/SoundWorker.h"

#include "sound/Warnings.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>

// Runs the sound's calls one at a time on a thread of its own, so that callers queue a task and go
// on. The constructor queues the making of the output first, and run() takes the tasks in order,
// letting go of the mutex while one executes. Once the thread runs, the flags here are read and
// written under that mutex. While held, the tasks wait for release(); stop() drops them instead.
// The thread has its own share of the queue, so finishWithin() can detach a stuck one and the
// owner can go away.
struct SoundWorker::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::condition_variable ended;
    std::deque<Task> tasks;
    bool held = false;
    bool busy = false;
    bool stopping = false;
    bool leftBehind = false;
    bool done = false;
};

SoundWorker::SoundWorker(MakeOutput makeOutput, bool held) : queue_(std::make_shared<Queue>()) {
    queue_->held = held;
    queue_->tasks.push_back([make = std::move(makeOutput)](auto& output) { output = make(); });
    try {
        thread_ = std::thread([queue = queue_] { run(queue); });
    } catch (const std::system_error& error) {
        fault_ = error.code().message();
        // No thread will set this; without it waitUntilIdle() would wait forever for the task
        // queued above.
        queue_->done = true;
    }
}

SoundWorker::~SoundWorker() {
    if (!thread_.joinable()) return;
    stop();
    thread_.join();
}

void SoundWorker::post(Call call) {
    queue([call = std::move(call)](auto& output) {
        // The output is null when it could not be made, was closed or was dropped as memory ran
        // out; the call is then skipped.
        if (output) call(*output);
    });
}

void SoundWorker::closeOutput() {
    queue([](auto& output) { output.reset(); });
}

void SoundWorker::queue(Task task) {
    {
        std::lock_guard lock(queue_->mutex);
        // Without a thread nothing would take the task off the queue again.
        if (!thread_.joinable()) return;
        queue_->tasks.push_back(std::move(task));
    }
    queue_->wake.notify_one();
}

void SoundWorker::release() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->held = false;
    }
    queue_->wake.notify_one();
}

void SoundWorker::waitUntilIdle() {
    std::unique_lock lock(queue_->mutex);
    queue_->idle.wait(lock,
                      [this] { return queue_->done || (queue_->tasks.empty() && !queue_->busy); });
}

bool SoundWorker::finishWithin(std::chrono::milliseconds longest) {
    if (!thread_.joinable()) {
        std::lock_guard lock(queue_->mutex);
        return queue_->done;
    }
    stop();
    std::unique_lock lock(queue_->mutex);
    if (queue_->ended.wait_for(lock, longest, [this] { return queue_->done; })) {
        lock.unlock();
        thread_.join();
        return true;
    }
    // The stuck thread sees this once its task returns, leaves its loop and closes the output
    // itself.
    queue_->leftBehind = true;
    queue_->tasks.clear();
    thread_.detach();
    return false;
}

void SoundWorker::stop() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        // Still held means that the output was not made yet: its making is dropped too, so none is
        // made just to be closed.
        if (queue_->held) queue_->tasks.clear();
        queue_->held = false;
    }
    queue_->wake.notify_one();
}

void SoundWorker::run(const std::shared_ptr<Queue>& queue) {
    // Named, so a look at the game's threads tells the sound's work from the rest.
    pthread_setname_np(pthread_self(), "sound worker");
    // Made and closed on this thread; one left behind keeps it.
    std::unique_ptr<SoundOutput> output;
    std::unique_lock lock(queue->mutex);
    bool askAgain = false;
    std::chrono::steady_clock::time_point askAt{};
    for (;;) {
        const auto ready = [&] {
            return (!queue->held && !queue->tasks.empty()) || queue->stopping;
        };
        if (askAgain) {
            queue->wake.wait_until(lock, askAt, ready);
        } else {
            queue->wake.wait(lock, ready);
        }
        // Stopping alone still lets the queued tasks run out first.
        if (queue->leftBehind || (queue->stopping && queue->tasks.empty())) break;
        Task task;
        if (!queue->held && !queue->tasks.empty()) {
            task = std::move(queue->tasks.front());
            queue->tasks.pop_front();
        }
        queue->busy = true;
        const bool askIdle = queue->tasks.empty();
        lock.unlock();
        // Memory may run out while a file loads; the game goes on without sound rather than
        // end.
        try {
            // A wake by the clock brings no task and only leads to the question to idle() below.
            if (task) task(output);
        } catch (const std::bad_alloc&) {
            output.reset();
            printSoundWarning("out of memory while loading the sound; playing without sound");
        }
        // The task's captures go before the caller can hear that the worker is idle.
        task = nullptr;
        if (askIdle) {
            const auto after = output ? output->idle() : std::optional<std::chrono::milliseconds>();
            // If idle() returns 1500 ms, the next wait ends 1.5 s from now unless a task comes
            // first; if it returns none, only a task or a stop ends the wait.
            askAgain = after.has_value();
            if (after) askAt = std::chrono::steady_clock::now() + *after;
        }
        lock.lock();
        queue->busy = false;
        if (queue->tasks.empty()) queue->idle.notify_all();
    }
    // Closed before the owner hears of the end, which it may wait for only so long.
    lock.unlock();
    output.reset();
    lock.lock();
    queue->done = true;
    lock.unlock();
    queue->ended.notify_all();
}
