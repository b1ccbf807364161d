// The window's frame pace: waits for input while idle, paces busy frames, and turns real time
// into game time without letting a stall jump the clock.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "app/FramePacer.h"
#include "platform/Backend.h"

namespace selva::app {
namespace {

using namespace std::chrono_literals;

// Real sleeps and a fake backend drive the pacer, so the tests measure elapsed time rather than a
// simulated clock. A window's frame runs from beginFrame to endFrame, which may wait in the
// backend; a host's frame ends with endHostFrame, and hostFrameDue is then asked until it says
// yes. In both, the next beginFrame returns the game time that passed, which is how a wait or a
// skip is later accounted for. The backend records the waits asked of it and reports input as the
// test sets it.
class WaitingBackend final : public platform::RenderBackend {
public:
    std::vector<double> waits;
    // Zero lets a wait return at once, so the 30 second case runs instantly; a test that needs the
    // wait to take real time sets it.
    std::chrono::duration<double> sleepOnWait{0};
    bool input = false;
    void setPictureSource(platform::PictureSource) override {}
    void present(const platform::Frame&) override {}
    bool saveScreenshot(const std::string&) override { return false; }
    std::vector<platform::InputEvent> pollEvents() override { return {}; }
    void waitForEvents(double seconds) override {
        waits.push_back(seconds);
        std::this_thread::sleep_for(sleepOnWait);
    }
    bool inputWaiting() override { return input; }
    int screenWidth() const override { return 1280; }
    int screenHeight() const override { return 720; }
};

TEST(FramePacerTest, OnlyAnIdleFrameWithNothingDueWaitsForInput) {
    const struct {
        bool idle;
        double dueIn;
        // At 60 frames a second a frame lasts about 0.0167 s, so a step due in 0.001 s comes
        // before the next frame and leaves no room to wait, even when idle.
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
            // The wait must not overshoot the next step: with 0.2 s due, at most 0.2 s may be
            // asked for. The lower bound leaves slack for time already spent in the frame.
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
    // These 300 ms passed outside any wait of the pacer's, so the step is cut to exactly
    // kLongestFrame.
    EXPECT_DOUBLE_EQ(pacer.beginFrame(), FramePacer::kLongestFrame);

    // The same 300 ms now pass inside the backend's wait, which endFrame asked for, so beginFrame
    // must return them uncut.
    backend.sleepOnWait = 300ms;
    pacer.endFrame(true, 10.0, backend);
    const double dt = pacer.beginFrame();
    EXPECT_GE(dt, 0.3) << "a store countdown must not lag behind the wall clock";
    EXPECT_LT(dt, 1.0);
}

// A page calls the frame once a display refresh and cannot sleep; it skips the frames the
// window would have slept through.
TEST(FramePacerTest, AHostSkipsOnlyAnIdleFrameWithNothingDueAndNoInput) {
    const struct {
        bool idle;
        double dueIn;
        bool input;
        bool due;
    } cases[] = {{false, 30.0, false, true},
                 {true, 30.0, false, false},
                 {true, 30.0, true, true},
                 {true, 0.2, false, false},
                 {true, 0.001, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "idle " << c.idle << ", due in " << c.dueIn << ", input " << c.input);
        FramePacer pacer(60);
        WaitingBackend backend;
        backend.input = c.input;
        pacer.beginFrame();
        pacer.endHostFrame(c.idle, c.dueIn);
        EXPECT_EQ(pacer.hostFrameDue(backend), c.due);
    }
}

// Seconds until the host's next frame is due, asked once a (short) refresh.
double untilDue(FramePacer& pacer, platform::RenderBackend& backend) {
    const auto start = FramePacer::Clock::now();
    while (!pacer.hostFrameDue(backend)) {
        // Giving up after five seconds turns a pacer that never comes due into a failed upper
        // bound instead of a hung test.
        if (FramePacer::Clock::now() - start > 5s) break;
        std::this_thread::sleep_for(2ms);
    }
    return std::chrono::duration<double>(FramePacer::Clock::now() - start).count();
}

TEST(FramePacerTest, AHostsSkippedFramesEndByTheNextStepAndTheirTimeCounts) {
    FramePacer pacer(60);
    WaitingBackend backend;
    pacer.beginFrame();
    pacer.endHostFrame(true, 0.3);
    const double skipped = untilDue(pacer, backend);
    // The frame may come up to one frame early: 0.3 - 1/60 is about 0.283 s.
    EXPECT_GT(skipped, 0.3 - pacer.frameSeconds());
    EXPECT_LT(skipped, 2.0);
    const double dt = pacer.beginFrame();
    EXPECT_GE(dt, skipped) << "a countdown must not lag behind the wall clock";
    EXPECT_LT(dt, skipped + FramePacer::kLongestFrame + 0.05);

    // With nothing due at all, a frame still comes after the longest idle wait.
    pacer.endHostFrame(true, std::numeric_limits<double>::infinity());
    const double idle = untilDue(pacer, backend);
    EXPECT_GT(idle, FramePacer::kLongestIdleWait - pacer.frameSeconds());
    EXPECT_LT(idle, FramePacer::kLongestIdleWait + 1.5);
}

}  // namespace
}  // namespace selva::app
