// The window's frame pace: waits for input while idle, paces busy frames, and turns real time
// into game time without letting a stall jump the clock.
#include <gtest/gtest.h>

#include <thread>

#include "app/FramePacer.h"
#include "platform/Backend.h"

namespace selva::app {
namespace {

using namespace std::chrono_literals;

class WaitingBackend final : public platform::RenderBackend {
public:
    std::vector<double> waits;
    std::chrono::duration<double> sleepOnWait{0};
    void setPictureSource(platform::PictureSource) override {}
    void present(const platform::Frame&) override {}
    bool saveScreenshot(const std::string&) override { return false; }
    std::vector<platform::InputEvent> pollEvents() override { return {}; }
    void waitForEvents(double seconds) override {
        waits.push_back(seconds);
        std::this_thread::sleep_for(sleepOnWait);
    }
    int screenWidth() const override { return 1280; }
    int screenHeight() const override { return 720; }
};

TEST(FramePacerTest, OnlyAnIdleFrameWithNothingDueWaitsForInput) {
    const struct {
        bool idle;
        double dueIn;
        bool waits;
    } cases[] = {{true, 30.0, true}, {true, 0.2, true}, {true, 0.001, false}, {false, 30.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "idle " << c.idle << ", due in " << c.dueIn);
        FramePacer pacer(60);
        WaitingBackend backend;
        pacer.beginFrame();
        pacer.endFrame(c.idle, c.dueIn, backend);
        ASSERT_EQ(backend.waits.size(), c.waits ? 1u : 0u);
        if (c.waits) {
            EXPECT_LE(backend.waits[0], std::min(c.dueIn, FramePacer::kLongestIdleWait));
            EXPECT_GT(backend.waits[0], std::min(c.dueIn, FramePacer::kLongestIdleWait) - 0.2);
        }
    }
}

TEST(FramePacerTest, AnUnknownRefreshRateMeansSixtyFrames) {
    EXPECT_DOUBLE_EQ(FramePacer(0).frameSeconds(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(FramePacer(144).frameSeconds(), 1.0 / 144);
}

TEST(FramePacerTest, AStallIsCutButAnIdleWaitCountsInFull) {
    FramePacer pacer(60);
    WaitingBackend backend;
    pacer.beginFrame();
    std::this_thread::sleep_for(300ms);  // the window was dragged, say
    EXPECT_DOUBLE_EQ(pacer.beginFrame(), FramePacer::kLongestFrame);

    backend.sleepOnWait = 300ms;
    pacer.endFrame(true, 10.0, backend);
    const double dt = pacer.beginFrame();
    EXPECT_GE(dt, 0.3) << "a store countdown must not lag behind the wall clock";
    EXPECT_LT(dt, 1.0);
}

}  // namespace
}  // namespace selva::app
