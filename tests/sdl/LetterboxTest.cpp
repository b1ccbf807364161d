// Pointer mapping and the texture cache: the arithmetic under the SDL backend.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/LruCache.h"

namespace selva::platform {
namespace {

struct MappingCase {
    const char* what;
    int windowW, windowH, drawableW, drawableH;
    float windowX, windowY;
    float designX, designY;
};

class SdlLetterbox : public ::testing::TestWithParam<MappingCase> {};

TEST_P(SdlLetterbox, MapsWindowPointsToDesignPixels) {
    const MappingCase& c = GetParam();
    const PointF p =
        windowToDesign(c.windowX, c.windowY, c.windowW, c.windowH, c.drawableW, c.drawableH);
    EXPECT_NEAR(p.x, c.designX, 1e-3f) << c.what;
    EXPECT_NEAR(p.y, c.designY, 1e-3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SdlLetterbox,
    ::testing::Values(
        // 16:9 at 2.4x: no bars.
        MappingCase{"1080p origin", 1920, 1080, 1920, 1080, 0, 0, 0, 0},
        MappingCase{"1080p centre", 1920, 1080, 1920, 1080, 960, 540, 400, 225},
        MappingCase{"1080p corner", 1920, 1080, 1920, 1080, 1920, 1080, 800, 450},
        // Square: scale 1.25, bars of 218.75 px above and below.
        MappingCase{"square centre", 1000, 1000, 1000, 1000, 500, 500, 400, 225},
        MappingCase{"square design top-left", 1000, 1000, 1000, 1000, 0, 218.75f, 0, 0},
        MappingCase{"square design bottom-right", 1000, 1000, 1000, 1000, 1000, 781.25f, 800, 450},
        MappingCase{"square top bar", 1000, 1000, 1000, 1000, 500, 100, 400, -95},
        // Wide: scale 2, bars of 200 px left and right.
        MappingCase{"wide design left edge", 2000, 900, 2000, 900, 200, 0, 0, 0},
        MappingCase{"wide centre", 2000, 900, 2000, 900, 1000, 450, 400, 225},
        // HiDPI: the window reports points, the drawable has twice the pixels.
        MappingCase{"hidpi centre", 1280, 720, 2560, 1440, 640, 360, 400, 225},
        MappingCase{"hidpi corner", 1280, 720, 2560, 1440, 1280, 720, 800, 450},
        MappingCase{"hidpi square", 500, 500, 1000, 1000, 250, 109.375f, 400, 0}),
    [](const ::testing::TestParamInfo<MappingCase>& each) {
        std::string name = each.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SdlLetterboxFit, PlacesTheDesignInTheMiddle) {
    const RectF square = Letterbox::fit(1000, 1000).toPixels({0, 0, 800, 450});
    EXPECT_EQ(square, (RectF{0, 218.75f, 1000, 562.5f}));
    const RectF wide = Letterbox::fit(2000, 900).toPixels({0, 0, 800, 450});
    EXPECT_EQ(wide, (RectF{200, 0, 1600, 900}));
}

TEST(SdlLetterboxFit, MinimisedWindowGivesAUsableBox) {
    const Letterbox box = Letterbox::fit(0, 0);
    EXPECT_GT(box.scale, 0.0f);  // no division by zero when mapping a stray pointer event
    const PointF p = windowToDesign(10, 10, 0, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

using Cache = LruCache<std::string, int>;

TEST(SdlLruCache, EvictsTheLeastRecentlyUsed) {
    Cache cache(100);
    cache.insert("a", 1, 40, 1);
    cache.insert("b", 2, 40, 1);
    ASSERT_NE(cache.find("a", 2), nullptr);  // a is now the most recent
    cache.insert("c", 3, 40, 2);
    EXPECT_EQ(cache.find("b", 2), nullptr);
    ASSERT_NE(cache.find("a", 2), nullptr);
    EXPECT_EQ(*cache.find("c", 2), 3);
    EXPECT_EQ(cache.bytes(), 80u);
}

TEST(SdlLruCache, KeepsWhatTheCurrentFrameUses) {
    Cache cache(100);
    cache.insert("x", 1, 60, 5);
    cache.insert("y", 2, 60, 5);  // over budget, but both are drawn in frame 5
    EXPECT_EQ(cache.size(), 2u);
    cache.insert("z", 3, 10, 6);  // the next frame trims the oldest until it fits
    EXPECT_EQ(cache.find("x", 6), nullptr);
    EXPECT_NE(cache.find("y", 6), nullptr);
    EXPECT_NE(cache.find("z", 6), nullptr);
    EXPECT_EQ(cache.bytes(), 70u);
}

// A held entry outlasts the budget until it is released or its time comes, and only then.
TEST(SdlLruCache, AHeldEntryStaysUntilReleasedOrItsTimeComes) {
    const struct {
        const char* what;
        std::uint64_t now;
        bool released;
        bool kept;
    } cases[] = {
        {"held, its time not come", 99, false, true},
        {"released", 99, true, false},
        {"its time has come", 100, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cache cache(100);
        cache.insert("ahead", 1, 60, 1);
        cache.hold("ahead", 100);
        cache.insert("older", 2, 30, 1);
        cache.setNow(c.now);
        if (c.released) cache.release("ahead");
        cache.insert("new", 3, 60, 2);  // over budget: the oldest unheld entries go first
        EXPECT_EQ(cache.find("ahead", 2) != nullptr, c.kept);
        EXPECT_EQ(cache.find("older", 2) != nullptr, !c.kept);  // it went in the held one's place
        EXPECT_NE(cache.find("new", 2), nullptr);
        EXPECT_EQ(cache.bytes(), c.kept ? 120u : 90u);
    }
}

TEST(SdlLruCache, ReplacingAKeyReplacesItsCost) {
    Cache cache(100);
    cache.insert("a", 1, 70, 1);
    cache.insert("a", 2, 20, 1);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), 20u);
    EXPECT_EQ(*cache.find("a", 1), 2);
    cache.erase("a");
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace selva::platform
