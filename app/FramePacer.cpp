/*
 * Measures the time between frames and decides how long to wait after each. Both ways of waiting,
 * the sleep in endFrame and the refreshes skipped by hostFrameDue, leave their length in waited_,
 * which the next beginFrame uses up, so that a wait on purpose is not cut like a stall.
 */
#include "app/FramePacer.h"

#include <algorithm>
#include <thread>

#include "platform/Backend.h"

namespace selva::app {

FramePacer::FramePacer(int refreshRate)
    : frameSeconds_(1.0 / (refreshRate > 0 ? refreshRate : kFallbackRefresh)) {}

double FramePacer::beginFrame() {
    const Clock::time_point now = Clock::now();
    const double gap = std::chrono::duration<double>(now - frameStart_).count();
    frameStart_ = now;
    const double waited = std::min(waited_, gap);
    waited_ = 0.0;
    // With a gap of 0.7 s of which 0.5 were waited, the other 0.2 are cut to 0.1 and the frame
    // gets 0.6.
    return std::min(kLongestFrame, gap - waited) + waited;
}

void FramePacer::endFrame(bool idle, double dueIn, platform::RenderBackend& backend) {
    const double busy = std::chrono::duration<double>(Clock::now() - frameStart_).count();
    const double untilNextFrame = std::max(0.0, frameSeconds_ - busy);
    const Clock::time_point before = Clock::now();
    if (idle && dueIn > frameSeconds_) {
        // Nothing moves: sleep until the game has work, unless the player does something.
        backend.waitForEvents(std::min(dueIn, kLongestIdleWait) - busy);
    } else if (untilNextFrame > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(untilNextFrame));
    }
    waited_ += std::chrono::duration<double>(Clock::now() - before).count();
}

void FramePacer::endHostFrame(bool idle, double dueIn) {
    frameEnd_ = Clock::now();
    hostIdle_ = idle && dueIn > frameSeconds_;
    hostDueIn_ = std::min(dueIn, kLongestIdleWait);
}

bool FramePacer::hostFrameDue(platform::RenderBackend& backend) {
    if (!hostIdle_) return true;
    const double since = std::chrono::duration<double>(Clock::now() - frameEnd_).count();
    // The refresh nearest the due time runs the frame.
    if (since + frameSeconds_ / 2 >= hostDueIn_ || backend.inputWaiting()) return true;
    // Set and not added, as since runs from the last frame's end and already covers the refreshes
    // skipped before.
    waited_ = since;
    return false;
}

}  // namespace selva::app
