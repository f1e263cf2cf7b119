// SPDX-License-Identifier: MIT
#include "sound/SoundWorker.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>

struct SoundWorker::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::condition_variable ended;
    std::deque<std::function<void()>> tasks;
    bool held = false;
    bool busy = false;
    bool stopping = false;
    bool leftBehind = false;
    bool done = false;
};

SoundWorker::SoundWorker(bool held) : queue_(std::make_shared<Queue>()) {
    queue_->held = held;
    thread_ = std::thread([queue = queue_] { run(queue); });
}

SoundWorker::~SoundWorker() {
    if (!thread_.joinable()) return;
    stop();
    thread_.join();
}

void SoundWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(queue_->mutex);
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
    queue_->idle.wait(lock, [this] { return queue_->tasks.empty() && !queue_->busy; });
}

bool SoundWorker::finishWithin(std::chrono::milliseconds longest) {
    if (!thread_.joinable()) return queue_->done;
    stop();
    std::unique_lock lock(queue_->mutex);
    if (queue_->ended.wait_for(lock, longest, [this] { return queue_->done; })) {
        lock.unlock();
        thread_.join();
        return true;
    }
    queue_->leftBehind = true;
    queue_->tasks.clear();
    thread_.detach();
    return false;
}

void SoundWorker::stop() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        if (queue_->held) queue_->tasks.clear();
        queue_->held = false;
    }
    queue_->wake.notify_one();
}

void SoundWorker::run(const std::shared_ptr<Queue>& queue) {
    // Named, so a look at the game's threads tells the sound's work from the rest.
    pthread_setname_np(pthread_self(), "sound worker");
    std::unique_lock lock(queue->mutex);
    for (;;) {
        queue->wake.wait(
            lock, [&] { return (!queue->held && !queue->tasks.empty()) || queue->stopping; });
        if (queue->tasks.empty() || queue->leftBehind) break;
        auto task = std::move(queue->tasks.front());
        queue->tasks.pop_front();
        queue->busy = true;
        lock.unlock();
        task();
        // The task's captures go before the caller can hear that the worker is idle.
        task = nullptr;
        lock.lock();
        queue->busy = false;
        if (queue->tasks.empty()) queue->idle.notify_all();
    }
    // Dropped outside the lock, as their captures may close the output.
    const auto dropped = std::move(queue->tasks);
    queue->done = true;
    lock.unlock();
    queue->ended.notify_all();
}
