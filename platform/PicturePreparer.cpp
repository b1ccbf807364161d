#include "platform/PicturePreparer.h"

#include <utility>

#include "platform/Elements.h"
#include "platform/FrameBuilder.h"
#include "platform/SceneLoader.h"

namespace selva::platform {

std::vector<DrawPicture> PicturePreparer::picturesUnder(const Object& root, bool ahead,
                                                        bool shownOnly) const {
    std::vector<DrawPicture> pictures;
    auto add = [&](const Picture& p, const RectF& rect, Borders borders = {}) {
        if (!p.empty()) pictures.push_back(DrawPicture{p.name, rect, {}, 0.0f, borders});
    };
    auto walk = [&](auto& self, const Object& o, bool shown) -> void {
        const RectF rect = frames_.designRect(o);
        shown = shown && o.activeSelf();
        if (auto* image = o.get<Image>(); image && (shown || !shownOnly))
            add(image->picture, rect, image->borders());  // a nine-slice is sized by its own
        if (auto* sprite = o.get<SpriteRenderer>(); sprite && (shown || !shownOnly))
            add(sprite->sprite, rect);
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
            self(self, *o.child(i), shown);
    };
    walk(walk, root, true);
    return pictures;
}

void PicturePreparer::prepare(const Object& root) {
    // A sequence that always plays draws its pictures one by one from the start, spread over
    // its first turn; one that waits for a parameter would draw them all at once later.
    if (backend_) prepareNowOrLater(picturesUnder(root, false));
}

void PicturePreparer::prepareNowOrLater(const std::vector<DrawPicture>& pictures) {
    if (!offTheFrameLoop_) {
        backend_->preparePictures(pictures);
        return;
    }
    // A screen asks as it starts, in the frame it opens in: that frame would wait for them.
    backend_->preparePicturesLater(pictures);
    pending_ = true;
}

void PicturePreparer::prepareLater(const Template& overlay) {
    if (!backend_ || !overlay.valid()) return;
    overlaysToPrepare_.push_back(overlay);
    pending_ = true;
}

void PicturePreparer::prepareScreenLater(const std::vector<std::unique_ptr<Object>>& roots) {
    if (!backend_) return;
    std::vector<DrawPicture> pictures;
    std::vector<DrawText> texts;
    for (DrawCommand& command : frames_.buildFrame(nullptr, &roots).commands) {
        if (auto* picture = std::get_if<DrawPicture>(&command))
            pictures.push_back(std::move(*picture));
        if (auto* text = std::get_if<DrawText>(&command)) texts.push_back(std::move(*text));
    }
    for (const auto& root : roots) {
        // Not the pictures of objects that start hidden (the pay lines, a win's banner): most
        // are never shown, and the table's alone would hold some 35 MB.
        const std::vector<DrawPicture> later = picturesUnder(*root, true, true);
        pictures.insert(pictures.end(), later.begin(), later.end());
    }
    backend_->preparePicturesLater(pictures);
    backend_->prepareTextsLater(texts);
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
    prepareNowOrLater(draws);
}

}  // namespace selva::platform
