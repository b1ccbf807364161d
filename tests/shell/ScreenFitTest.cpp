// ScreenRatio, HeightResize and WidthResize on a headless screen of chosen size.
#include <gtest/gtest.h>

#include "platform/Elements.h"
#include "platform/HeadlessBackend.h"
#include "platform/Runtime.h"
#include "shell/ScreenFit.h"

namespace selva::shell::test {
namespace {

// The scale is the screen's aspect divided by that of 800 x 450, then held within the bounds. For
// 1024 x 768 that is 1.333 / 1.778 = 0.75; 2560 x 1080 gives 1.33 and is cut to 1.15; a square
// gives 0.5625 and is raised to 0.64.
TEST(ScreenRatio, ScalesByTheScreensAspectWithinItsBounds) {
    struct Case {
        int w, h;
        float scale;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f},  // the design's own aspect
        {1024, 768, 0.75f},
        {2560, 1080, 1.15f},  // capped
        {1000, 1000, 0.64f},  // raised
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(screenRatioScale(c.w, c.h, 800, 450, 0.64f, 1.15f), c.scale) << c.w;
    // The plain scale is 1.0 here. A result of 1.2 rather than 1.1 shows that the lower bound has
    // the last word.
    EXPECT_FLOAT_EQ(screenRatioScale(1920, 1080, 800, 450, 1.2f, 1.1f),
                    1.2f);  // crossed bounds: the minimum wins
}

class FitTest : public ::testing::Test {
protected:
    platform::Object& sprite(float w, float h) {
        platform::Object& o = rt.createObject("Picture");
        o.size = {w, h};
        // Starts at a scale no test expects, so a resize that leaves an axis untouched shows up.
        o.localScale = {3.0f, 3.0f};
        o.add<platform::SpriteRenderer>();
        return o;
    }
    // Call it after the components are added. The size is set before the single frame runs, so
    // their first frame already sees the chosen screen.
    void start(int w, int h) {
        backend.resize(w, h);
        rt.setRenderBackend(&backend);
        rt.advance(1.0f / 60);
    }
    platform::Runtime rt;
    platform::HeadlessBackend backend;
};

TEST_F(FitTest, ScreenRatioSetsTheObjectsHorizontalScale) {
    platform::Object& o = rt.createObject("Title");
    o.add<ScreenRatio>();
    start(1024, 768);
    // The same 0.75 as in the table above, so the component's default design size and bounds agree
    // with those values at this screen size.
    EXPECT_FLOAT_EQ(o.localScale.x, 0.75f);
    EXPECT_FLOAT_EQ(o.localScale.y, 1.0f);
}

TEST_F(FitTest, HeightResizeFillsTheViewHeight) {
    platform::Object& o = sprite(4.0f, 5.0f);
    o.add<HeightResize>();
    start(1280, 720);
    EXPECT_FLOAT_EQ(o.localScale.y, 2.0f);  // 2 x orthographic size 5 / 5
    // Was 3 before the frame: the axis that isn't fitted is reset to 1, not kept.
    EXPECT_FLOAT_EQ(o.localScale.x, 1.0f);
}

TEST_F(FitTest, WidthResizeFillsTheViewWidth) {
    platform::Object& o = sprite(8.0f, 5.0f);
    o.add<WidthResize>();
    start(1600, 1000);  // visible width 10 / 1000 x 1600 = 16 units
    // 16 units of view over a picture 8 units wide.
    EXPECT_FLOAT_EQ(o.localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(o.localScale.y, 1.0f);
}

// Without a sprite there is no picture to fit, so both components must keep the scale of 3 that
// was set beforehand.
TEST_F(FitTest, ObjectsWithoutASpriteAreLeftAlone) {
    platform::Object& tall = rt.createObject("NoSprite");
    tall.localScale = {3.0f, 3.0f};
    tall.add<HeightResize>();
    tall.add<WidthResize>();
    start(1280, 720);
    EXPECT_EQ(tall.localScale, (platform::Vec2{3.0f, 3.0f}));
}

}  // namespace
}  // namespace selva::shell::test
