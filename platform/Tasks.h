#pragma once
// Work taken off the frame loop: pictures rasterised ahead, sounds synthesised when first
// wanted. On the desktop a thread of its own drains the queue; a home without threads (a
// browser page) drains it in slices between frames. Whoever posts a task collects its result
// on the frame loop's side: a task must not touch the runtime.
//
//   ThreadTaskQueue work;                        // or SliceTaskQueue, with runSlice() a frame
//   work.post([box] { box->result = make(); });  // `box` shared, guarded by its own mutex

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace selva::platform {

class TaskQueue {
public:
    virtual ~TaskQueue() = default;
    virtual void post(std::function<void()> task) = 0;
    // Runs queued tasks on the caller's thread for about `seconds` (at least one task when
    // any waits); a queue with a thread of its own has nothing to do here.
    virtual void runSlice(double /*seconds*/) {}
    // True while a task waits or runs.
    virtual bool busy() const = 0;
};

// One worker thread, started with the first task, sleeping while there is none, joined (after
// the task under way; the others are dropped) when the queue is destroyed.
class ThreadTaskQueue final : public TaskQueue {
public:
    ThreadTaskQueue() = default;
    ~ThreadTaskQueue() override;
    ThreadTaskQueue(const ThreadTaskQueue&) = delete;
    ThreadTaskQueue& operator=(const ThreadTaskQueue&) = delete;
    void post(std::function<void()> task) override;
    bool busy() const override;

private:
    void run();
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool working_ = false, stopping_ = false;
    std::thread thread_;
};

// Tasks run only inside runSlice(), on the caller's thread, in the order posted.
class SliceTaskQueue final : public TaskQueue {
public:
    void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void runSlice(double seconds) override;
    bool busy() const override { return !tasks_.empty(); }

private:
    std::deque<std::function<void()>> tasks_;
};

}  // namespace selva::platform
