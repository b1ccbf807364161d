#include "platform/PicturePreparer.h"

#include <utility>

#include "platform/Elements.h"
#include "platform/FrameBuilder.h"
#include "platform/SceneLoader.h"

namespace selva::platform {

std::vector<DrawPicture> PicturePreparer::picturesUnder(const Object& root, bool ahead) const {
    std::vector<DrawPicture> pictures;
    auto add = [&](const Picture& p, const RectF& rect) {
        if (!p.empty()) pictures.push_back(DrawPicture{p.name, rect, {}, 0.0f});
    };
    auto walk = [&](auto& self, const Object& o) -> void {
        const RectF rect = frames_.designRect(o);
        if (auto* image = o.get<Image>()) add(image->picture, rect);
        if (auto* sprite = o.get<SpriteRenderer>()) add(sprite->sprite, rect);
        if (auto* animator = o.get<Animator>())
            for (const Motion& m : animator->motions)
                if (ahead || !m.when.empty())
                    for (const Picture& p : m.pictures)
                        add(p, rect);
        if (ahead)  // a screen as it opens asks for what its code shows itself
            for (const auto& c : o.components())
                c->picturesShownLater([&](const std::vector<Picture>& later, const Object& on) {
                    const RectF at = frames_.designRect(on);
                    for (const Picture& p : later)
                        add(p, at);
                });
        for (std::size_t i = 0; i < o.childCount(); ++i)
            self(self, *o.child(i));
    };
    walk(walk, root);
    return pictures;
}

void PicturePreparer::prepare(const Object& root) {
    // A sequence that always plays draws its pictures one by one from the start, spread over
    // its first turn; one that waits for a parameter would draw them all at once later.
    if (backend_) backend_->preparePictures(picturesUnder(root, false));
}

void PicturePreparer::prepareLater(const Template& overlay) {
    if (!backend_ || !overlay.valid()) return;
    overlaysToPrepare_.push_back(overlay);
    pending_ = true;
}

bool PicturePreparer::prepareSome() {
    if (!backend_) return false;
    if (backend_->preparePending()) return true;
    if (overlaysToPrepare_.empty()) return false;
    // One overlay a frame, built as a copy that is never started or shown: only its pictures
    // and their sizes are wanted.
    const Template overlay = std::move(overlaysToPrepare_.front());
    overlaysToPrepare_.erase(overlaysToPrepare_.begin());
    BuildResult built = buildTemplate(runtime_, overlay, nullptr);
    if (!built.error && !built.roots.empty())
        backend_->preparePicturesLater(picturesUnder(*built.roots.front(), true));
    return true;
}

void PicturePreparer::prepare(const std::vector<Picture>& pictures, const Object& drawnOn) {
    if (!backend_) return;
    std::vector<DrawPicture> draws;
    const RectF rect = frames_.designRect(drawnOn);
    for (const Picture& p : pictures)
        if (!p.empty()) draws.push_back(DrawPicture{p.name, rect, {}, 0.0f});
    backend_->preparePictures(draws);
}

}  // namespace selva::platform
