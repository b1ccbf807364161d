#pragma once
// Has the backend rasterise pictures before they are first drawn, at the size each is drawn,
// so no first draw stalls an animation: a screen's pictures as it opens, pictures code puts
// on an object later, and, over the frames that follow and without slowing them, every
// picture of an overlay the screen can open. Part of the runtime; screens reach it through
// Runtime.

#include <memory>
#include <vector>

#include "platform/Backend.h"
#include "platform/Binder.h"

namespace selva::platform {

class FrameBuilder;
class Object;
class Runtime;

class PicturePreparer {
public:
    PicturePreparer(Runtime& runtime, const FrameBuilder& frames)
        : runtime_(runtime), frames_(frames) {}

    void setBackend(RenderBackend* backend) { backend_ = backend; }
    // On: what prepare() is given is rasterised off the frame loop, over the frames that
    // follow, instead of at once (a window, where the backend has a thread for it).
    void setOffTheFrameLoop(bool on) { offTheFrameLoop_ = on; }
    void prepare(const Object& root);
    void prepare(const std::vector<Picture>& pictures, const Object& drawnOn);
    void prepareLater(const Template& overlay);
    // Has the backend prepare, over the frames that follow, what a screen built ahead draws in
    // its first frame (its texts too), as placed before its code starts, and every picture its
    // shown objects can show later.
    void prepareScreenLater(const std::vector<std::unique_ptr<Object>>& roots);
    bool pending() const { return pending_; }
    // After a frame is presented: looks through the next overlay once the backend has caught up.
    void afterPresent() {
        if (pending_) pending_ = prepareSome();
    }

private:
    bool prepareSome();
    // What the objects under `root` can draw; `ahead`: also the sequences that always play and
    // the pictures components' code shows later; `shownOnly`: not the images and sprites of
    // inactive objects.
    std::vector<DrawPicture> picturesUnder(const Object& root, bool ahead,
                                           bool shownOnly = false) const;
    void prepareNowOrLater(const std::vector<DrawPicture>& pictures);

    Runtime& runtime_;
    const FrameBuilder& frames_;
    RenderBackend* backend_ = nullptr;
    bool pending_ = false;
    bool offTheFrameLoop_ = false;
    std::vector<Template> overlaysToPrepare_;
};

}  // namespace selva::platform
