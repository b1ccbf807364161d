/*
 * Two ways to drain a queue of tasks: a worker thread that shares the deque and flags with its
 * callers under one mutex, and an unlocked loop that relies on every call coming from one thread.
 */
#include "platform/Tasks.h"

#include <chrono>
#include <utility>

namespace selva::platform {

ThreadTaskQueue::~ThreadTaskQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ThreadTaskQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Started under the lock, so two posters cannot both start it; the new thread waits in
        // run() until this block ends.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool ThreadTaskQueue::busy() const {
    std::lock_guard lock(mutex_);
    return working_ || !tasks_.empty();
}

void ThreadTaskQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Set before unlocking, so busy() sees no gap between the pop and the task's end.
        working_ = true;
        lock.unlock();
        task();
        task = nullptr;  // its captures go on this thread, outside the lock
        lock.lock();
        working_ = false;
    }
}

void SliceTaskQueue::runSlice(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    // The clock is read only after a task: with 0 seconds one still runs, and a 10 ms task
    // overruns a 4 ms slice by 6.
    do {
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    } while (Clock::now() < end);
}

}  // namespace selva::platform
