#pragma once
// A random source for the engine that answers from a script while one is queued and from a
// seeded generator otherwise: a forced spin finds its bonus grid by itself, and the test decides
// every draw of the bonus game.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/Slot.h"
#include "platform/Random.h"

namespace selva::test {

class ScriptedThenSeeded final : public RandomSource {
public:
    int32_t range(int32_t a, int32_t b) override {
        if (queue_.empty()) return generator_.range(a, b);
        const int32_t value = queue_.front();
        queue_.pop_front();
        EXPECT_TRUE(value >= a && value < b)
            << "scripted draw " << value << " outside [" << a << ", " << b << ")";
        ++scriptedUsed;
        return value;
    }
    void push(const std::vector<int32_t>& values) {
        queue_.insert(queue_.end(), values.begin(), values.end());
    }
    std::size_t remaining() const { return queue_.size(); }
    int scriptedUsed = 0;

private:
    std::deque<int32_t> queue_;
    platform::Random generator_{20261224};
};

}  // namespace selva::test
