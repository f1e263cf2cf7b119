// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that carries out tasks one at a time, in the order they were posted.
// Posting only queues, so the caller never waits for the work itself.
class SoundWorker {
public:
    // A held worker only queues its tasks until release().
    explicit SoundWorker(bool held = false);
    // Carries out the tasks still queued, then ends the thread; a worker that is still
    // held carries out nothing.
    ~SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;

    void post(std::function<void()> task);
    void release();
    // Blocks until every task posted before this call has been carried out; a held
    // worker must be released first.
    void waitUntilIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool held_ = false;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
