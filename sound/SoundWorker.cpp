// SPDX-License-Identifier: MIT
#include "sound/SoundWorker.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

// Runs posted tasks one at a time, in order, on a single thread, and calls an idle callback when
// the queue runs empty. Callers and thread meet only in this state, whose fields the running
// thread touches under the mutex; tasks and the callback run with it unlocked. Both sides hold it
// by shared_ptr, so a thread that finishWithin detaches can still use it after the SoundWorker is
// gone.
struct SoundWorker::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::condition_variable ended;
    std::deque<std::function<void()>> tasks;
    WhenIdle whenIdle;
    bool held = false;
    bool busy = false;
    bool stopping = false;
    bool leftBehind = false;
    bool done = false;
};

SoundWorker::SoundWorker(bool held, WhenIdle whenIdle) : queue_(std::make_shared<Queue>()) {
    queue_->held = held;
    queue_->whenIdle = std::move(whenIdle);
    try {
        // The lambda captures the queue and not this, as the thread may outlive the object.
        thread_ = std::thread([queue = queue_] { run(queue); });
    } catch (const std::system_error& error) {
        fault_ = error.code().message();
        // With no thread to finish, done keeps waitUntilIdle from blocking for ever.
        queue_->done = true;
    }
}

SoundWorker::~SoundWorker() {
    if (!thread_.joinable()) return;
    stop();
    thread_.join();
}

void SoundWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(queue_->mutex);
        // No thread started, or it was already joined or detached: the task is dropped, since
        // nothing would run it.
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
        // True after a failed start; after an earlier timeout, true only once the detached thread
        // has ended.
        return queue_->done;
    }
    stop();
    std::unique_lock lock(queue_->mutex);
    if (queue_->ended.wait_for(lock, longest, [this] { return queue_->done; })) {
        lock.unlock();
        thread_.join();
        return true;
    }
    // Set under the same lock as the failed wait, so the thread sees it as soon as its current
    // task and idle call return, and leaves.
    queue_->leftBehind = true;
    queue_->tasks.clear();
    thread_.detach();
    return false;
}

void SoundWorker::stop() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        // Tasks never released are dropped, not run; a released queue is still worked off before
        // the thread ends.
        if (queue_->held) queue_->tasks.clear();
        queue_->held = false;
    }
    queue_->wake.notify_one();
}

void SoundWorker::run(const std::shared_ptr<Queue>& queue) {
    // Named, so a look at the game's threads tells the sound's work from the rest.
    pthread_setname_np(pthread_self(), "sound worker");
    std::unique_lock lock(queue->mutex);
    bool askAgain = false;
    std::chrono::steady_clock::time_point askAt{};
    for (;;) {
        const auto ready = [&] {
            return (!queue->held && !queue->tasks.empty()) || queue->stopping;
        };
        // When askAt passes with nothing queued, the loop goes on with an empty task, only to ask
        // the callback again.
        if (askAgain) {
            queue->wake.wait_until(lock, askAt, ready);
        } else {
            queue->wake.wait(lock, ready);
        }
        if (queue->leftBehind || (queue->stopping && queue->tasks.empty())) break;
        std::function<void()> task;
        if (!queue->held && !queue->tasks.empty()) {
            task = std::move(queue->tasks.front());
            queue->tasks.pop_front();
        }
        // Set before unlocking, so waitUntilIdle does not take the emptied queue for finished work
        // while the task still runs.
        queue->busy = true;
        const bool askIdle = queue->tasks.empty() && queue->whenIdle;
        lock.unlock();
        if (task) task();
        // The task's captures go before the caller can hear that the worker is idle.
        task = nullptr;
        if (askIdle) {
            const auto after = queue->whenIdle();
            // No value means the callback is not asked again until another task has run; a value
            // of 1500 ms sets the next call that far ahead.
            askAgain = after.has_value();
            if (after) askAt = std::chrono::steady_clock::now() + *after;
        }
        lock.lock();
        queue->busy = false;
        if (queue->tasks.empty()) queue->idle.notify_all();
    }
    // Dropped outside the lock, as their captures may close the output.
    const auto dropped = std::move(queue->tasks);
    // The callback's captures are released on this thread as well, when run returns; a join
    // therefore waits for that, while done alone does not.
    const auto whenIdle = std::move(queue->whenIdle);
    queue->done = true;
    lock.unlock();
    queue->ended.notify_all();
}
