// SPDX-License-Identifier: MIT
#include "sound/SoundWorker.h"

#include <pthread.h>

SoundWorker::SoundWorker(bool held) : held_(held) {
    thread_ = std::thread([this] { run(); });
}

SoundWorker::~SoundWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (held_) tasks_.clear();
        held_ = false;
    }
    wake_.notify_one();
    thread_.join();
}

void SoundWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SoundWorker::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    wake_.notify_one();
}

void SoundWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void SoundWorker::run() {
    // Named, so a look at the game's threads tells the sound's work from the rest.
    pthread_setname_np(pthread_self(), "sound worker");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return (!held_ && !tasks_.empty()) || stopping_; });
        if (tasks_.empty()) return;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        lock.unlock();
        task();
        // The task's captures go before the caller can hear that the worker is idle.
        task = nullptr;
        lock.lock();
        busy_ = false;
        if (tasks_.empty()) idle_.notify_all();
    }
}
