#include "table/ReelStrip.h"

#include <cmath>

#include "platform/Runtime.h"

namespace selva::table {

void ReelStrip::bind(platform::Binder& b) {
    b.field("symbols", symbols);
    b.field("cells", cells);
    b.field("speed", speed);
    b.field("firstSymbol", firstSymbol);
}

void ReelStrip::picturesShownLater(const platform::PictureSink& sink) const {
    if (!cells.empty() && cells.front()) sink(symbols, cells.front()->object());
}

void ReelStrip::start() {
    platform::Object& self = object();
    const float pitch = self.size.y / 3.0f;
    // The same margins as the cells' pictures in their places.
    const platform::Vec2 pictureSize{self.size.x * 0.9f, pitch * 0.93f};
    next_ = firstSymbol;
    for (int k = 0; k < kPictures; ++k) {
        platform::Object& o = runtime().createObject("Strip" + std::to_string(k), &self);
        o.size = pictureSize;
        platform::Image& image = o.add<platform::Image>();
        if (!symbols.empty()) image.picture = symbols[std::size_t(next_++ % int(symbols.size()))];
        pictures_.push_back(&o);
    }
    landed_ = cellsShown();
    land(landed_);
    place();
}

bool ReelStrip::cellsShown() const {
    for (const platform::Image* cell : cells)
        if (cell && !cell->enabled()) return false;
    return !cells.empty();
}

void ReelStrip::land(bool landed) {
    landed_ = landed;
    for (platform::Object* o : pictures_)
        o->setActive(!landed);
    for (platform::Image* cell : cells)
        if (auto* animator = cell ? cell->object().get<platform::Animator>() : nullptr)
            animator->setBool("landed", landed);
}

// Picture k sits k pitches below the top of a loop one pitch longer than the column, so a
// picture leaves at the bottom while the next comes in at the top, both outside the window.
void ReelStrip::place() {
    const float pitch = object().size.y / 3.0f;
    const float loop = pitch * float(kPictures);
    const float top = object().size.y / 2.0f + pitch / 2.0f;
    for (int k = 0; k < kPictures; ++k) {
        const float along = std::fmod(travelled_ + float(k) * pitch, loop);
        pictures_[std::size_t(k)]->localPosition = {0.0f, top - along};
    }
}

void ReelStrip::tick(float dt) {
    const bool shown = cellsShown();
    if (shown != landed_) land(shown);
    if (landed_ || pictures_.empty()) return;
    const float pitch = object().size.y / 3.0f;
    const float loop = pitch * float(kPictures);
    const float before = travelled_;
    travelled_ = std::fmod(travelled_ + speed * pitch * dt, loop * 1000.0f);
    // A picture that wrapped round to the top shows the next symbol of the strip.
    for (int k = 0; k < kPictures; ++k) {
        const float was = std::fmod(before + float(k) * pitch, loop),
                    now = std::fmod(travelled_ + float(k) * pitch, loop);
        if (now < was && !symbols.empty())
            pictures_[std::size_t(k)]->get<platform::Image>()->picture =
                symbols[std::size_t(next_++ % int(symbols.size()))];
    }
    place();
}

}  // namespace selva::table
