// The work queue behind picture preparation and sound synthesis: a thread drains it on the
// desktop, slices between frames drain it where there are no threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/Tasks.h"

namespace selva::platform {
namespace {

TEST(TaskQueue, ASliceRunsTasksInOrderOnlyWhenAskedAndAtLeastOne) {
    SliceTaskQueue queue;
    std::vector<int> ran;
    for (int k = 0; k < 3; ++k)
        queue.post([&ran, k] { ran.push_back(k); });
    EXPECT_TRUE(ran.empty()) << "posting runs nothing";
    EXPECT_TRUE(queue.busy());
    queue.runSlice(0.0);  // no time at all still makes progress
    EXPECT_EQ(ran, std::vector<int>{0});
    queue.runSlice(10.0);  // ends when the queue is empty, not when the time is up
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(queue.busy());
}

TEST(TaskQueue, AThreadRunsTasksOffTheCallersThreadInOrder) {
    std::vector<int> ran;
    std::promise<std::thread::id> where;
    {
        ThreadTaskQueue queue;
        queue.post([&where] { where.set_value(std::this_thread::get_id()); });
        for (int k = 0; k < 3; ++k)
            queue.post([&ran, k] { ran.push_back(k); });
        const auto worker = where.get_future().get();
        EXPECT_NE(worker, std::this_thread::get_id());
        while (queue.busy())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// Destroying the queue waits for the task under way and drops those still waiting.
TEST(TaskQueue, AThreadQueueEndsAfterTheTaskUnderWay) {
    std::atomic<int> finished = 0;
    std::promise<void> started;
    {
        ThreadTaskQueue queue;
        queue.post([&] {
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++finished;
        });
        for (int k = 0; k < 5; ++k)
            queue.post([&] { ++finished; });
        started.get_future().wait();
    }
    EXPECT_EQ(finished.load(), 1);
}

}  // namespace
}  // namespace selva::platform
