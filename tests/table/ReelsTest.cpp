// The reels' moving look on the real table scene: strips of blurred symbols scroll in the
// masked reel window while a column spins, stop when its cells show, and the cells settle.
#include <gtest/gtest.h>

#include "table/ReelStrip.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

constexpr float kReelLeft = 145, kReelWidth = 102;

class Reels : public TableFixture {
protected:
    // The blurred pictures drawn in column c in the last frame, and whether each was drawn
    // inside a clip that is the reel window.
    struct Drawn {
        std::vector<platform::RectF> rects;
        bool allClipped = true;
    };
    Drawn blurredIn(int column) {
        Drawn drawn;
        bool clipped = false;
        for (const auto& command : backend.lastFrame().commands) {
            if (auto* clip = std::get_if<platform::DrawClip>(&command)) {
                clipped = clip->on && clip->rect == rt.designRect(*rt.find("BackReelSet"));
                continue;
            }
            auto* p = std::get_if<platform::DrawPicture>(&command);
            if (!p || p->picture.find("_blur") == std::string::npos) continue;
            const float centre = p->rect.x + p->rect.w / 2;
            if (int((centre - kReelLeft) / kReelWidth) != column) continue;
            drawn.rects.push_back(p->rect);
            drawn.allClipped = drawn.allClipped && clipped;
        }
        return drawn;
    }
    float drawnCellTop(int cell) {
        const platform::Image& image = this->cell(cell);
        for (const auto& command : backend.lastFrame().commands)
            if (auto* p = std::get_if<platform::DrawPicture>(&command);
                p && p->picture == image.picture.name &&
                std::abs(p->rect.x - rt.designRect(image.object()).x) < 1)
                return p->rect.y;
        return -1;
    }
};

TEST_F(Reels, EachColumnScrollsDownwardUntilItsCellsShowThenTheyLandAndSettle) {
    enterTableWithScriptedEngine();
    queueSpin(kLosing, true);
    const double t0 = press("SpinButton");
    advanceTo(t0 + 0.3);
    for (int c = 0; c < 5; ++c) {
        const Drawn before = blurredIn(c);
        ASSERT_EQ(before.rects.size(), 4u) << "column " << c;
        EXPECT_TRUE(before.allClipped) << "column " << c;
        frames(1);
        const Drawn after = blurredIn(c);
        ASSERT_EQ(after.rects.size(), 4u);
        // Pictures that did not wrap round moved down (y grows on the design).
        int movedDown = 0;
        for (std::size_t k = 0; k < 4; ++k)
            movedDown += after.rects[k].y > before.rects[k].y;
        EXPECT_GE(movedDown, 3) << "column " << c;
    }

    const double stops[5] = {0.4, 0.55, 0.7, 0.85, 1.0};
    for (int c = 0; c < 5; ++c) {
        advanceTo(t0 + stops[c] + 0.05);
        EXPECT_TRUE(blurredIn(c).rects.empty())
            << "column " << c << " still scrolls after its stop";
        if (c < 4) {
            EXPECT_EQ(blurredIn(c + 1).rects.size(), 4u) << "column " << c + 1 << " stopped early";
        }
        // Just landed: drawn below its place, on the way back up.
        const float place = rt.designRect(cell(c).object()).y;
        EXPECT_GT(drawnCellTop(c), place + 2) << "column " << c;
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(cell(c + 5 * row).object().get<platform::Animator>()->getBool("landed"));
    }
    advanceTo(t0 + 1.5);
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(drawnCellTop(c), rt.designRect(cell(c).object()).y, 0.01) << c;
    EXPECT_FALSE(rt.find("BackReelSet/BackReel0"));  // the moving reels are off, as before

    // The next spin hides the cells and the strips run again.
    queueSpin(kLosing, true);
    press("SpinButton");
    frames(2);
    EXPECT_EQ(blurredIn(2).rects.size(), 4u);
    EXPECT_FALSE(cell(2).object().get<platform::Animator>()->getBool("landed"));
    runUntilIdle();
}

}  // namespace
}  // namespace selva::table::test
