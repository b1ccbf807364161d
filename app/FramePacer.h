#pragma once
// The window's frame loop pace: at most one frame per display refresh, and when nothing moves
// on screen, a sleep until input arrives or the next timed step is due.

#include <chrono>

namespace selva::platform {
class RenderBackend;
}

namespace selva::app {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kLongestFrame = 0.1;  // a stalled window must not jump the clock
    static constexpr double kLongestIdleWait = 0.5;
    static constexpr int kFallbackRefresh = 60;

    explicit FramePacer(int refreshRate);

    // Seconds of game time for the frame that begins now: the real time since the last one,
    // with a stall cut to kLongestFrame, though time spent waiting on purpose counts in full.
    double beginFrame();
    // After a frame: `idle` when it drew nothing new, `dueIn` the seconds until the game has
    // timed work. Waits on the backend, which returns early when input arrives.
    void endFrame(bool idle, double dueIn, platform::RenderBackend& backend);

    // A host that runs the frames itself, once a display refresh (a page's animation
    // callback), cannot be made to sleep: it tells the pacer how each frame ended, and asks
    // before the next whether to run it. A frame that drew nothing new with nothing due for
    // longer than a frame is followed by none until the game's next timed step is near, input
    // waits or kLongestIdleWait has passed, as the window's sleep would; the time skipped
    // counts in full in the next frame's game time.
    void endHostFrame(bool idle, double dueIn);
    bool hostFrameDue(platform::RenderBackend& backend);

    double frameSeconds() const { return frameSeconds_; }

private:
    double frameSeconds_;
    Clock::time_point frameStart_ = Clock::now();
    double waited_ = 0.0;  // seconds of the gap since frameStart_ spent waiting on purpose
    // A host's frames: when the last one ended, and whether and how long nothing is due.
    Clock::time_point frameEnd_ = Clock::now();
    bool hostIdle_ = false;
    double hostDueIn_ = 0.0;
};

}  // namespace selva::app
