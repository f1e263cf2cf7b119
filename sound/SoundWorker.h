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
    SoundWorker();
    // Carries out the tasks still queued, then ends the thread.
    ~SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;

    void post(std::function<void()> task);
    // Blocks until every task posted before this call has been carried out.
    void waitUntilIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
