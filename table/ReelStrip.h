#pragma once
// The moving look of one reel column while it spins: a strip of the game's own symbols (their
// motion-blurred pictures) scrolling downward through the column, behind the cells. It lives on
// a BackReels object, so it runs exactly while gManager keeps that object active. When its
// column's three cells are shown again the strip stops and the cells play their landing.
//
// The strip's pictures are drawn as the object's own children; give the object's parent a
// Mask so that nothing shows outside the reel window.

#include <vector>

#include "platform/Elements.h"

namespace selva::table {

class ReelStrip : public platform::Component {
public:
    // The strip's pictures, in the order they pass by.
    std::vector<platform::Picture> symbols;
    // The column's cells, top to bottom; their Animators get "landed" when they are shown.
    std::vector<platform::Image*> cells;
    float speed = 14.0f;  // cells per second
    int firstSymbol = 0;  // where in `symbols` this column's strip begins

    void bind(platform::Binder& b) override;
    void start() override;
    void tick(float dt) override;
    // The strip's pictures, at the size of a cell's.
    void picturesShownLater(const platform::PictureSink& sink) const override;

    // Whether the strip is scrolling now (its column's cells are hidden).
    bool scrolling() const { return !landed_; }

private:
    static constexpr int kPictures = 4;  // one more than the column shows, to scroll through
    bool cellsShown() const;
    void land(bool landed);
    void place();

    std::vector<platform::Object*> pictures_;
    float travelled_ = 0.0f;  // world units since the strip began
    int next_ = 0;            // the next entry of `symbols` to come in at the top
    bool landed_ = true;
};

}  // namespace selva::table
