// The animator's one-shot tweens and picture sequences, played on the virtual clock and seen
// through the frame the runtime draws.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <optional>

#include "TestSupport.h"
#include "platform/Pictures.h"
#include "tests/support/ScratchDir.h"

namespace selva::platform::test {
namespace {

constexpr float kStep = 1.0f / 60;

class MotionTest : public RuntimeFixture {
protected:
    void SetUp() override {
        for (const char* name : {"frame_a", "frame_b", "frame_c"})
            rt.pictures().add(name, kSvg);
        auto error = rt.openScreen("Motions");
        ASSERT_FALSE(error) << error->message();
        rt.advance(kStep);  // components start
    }
    void run(float seconds) {
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i)
            rt.advance(kStep);
    }
    Animator& animator(const char* name) { return *rt.find(name)->get<Animator>(); }
    // What is drawn for the object whose rectangle is centred on that of `name`, if anything.
    std::optional<DrawPicture> drawn(const char* name) {
        const RectF own = rt.designRect(*rt.find(name));
        for (const auto& c : rt.buildFrame().commands)
            if (auto* p = std::get_if<DrawPicture>(&c);
                p && std::abs(p->rect.x + p->rect.w / 2 - own.x - own.w / 2) < 0.5f)
                return *p;
        return std::nullopt;
    }
    float drawnCentreY(const char* name) {
        const auto p = drawn(name);
        return p ? p->rect.y + p->rect.h / 2 : -1.0f;
    }
};

TEST_F(MotionTest, TweenGoesOnceToItsEndPoseAndStaysWhileTheParameterHolds) {
    const float rest = drawnCentreY("Frog");
    const float logicalY = rt.find("Frog")->position().y;
    EXPECT_FLOAT_EQ(rest, 250.0f);
    animator("Frog").setBool("goup", true);
    run(0.25f);
    EXPECT_NEAR(drawnCentreY("Frog"), rest - 45.0f, 0.5f);  // half way: one of two units up
    EXPECT_NEAR(drawn("Frog")->rect.h, 125.0f, 0.5f);       // and half of the growth to 1.5
    run(0.25f);
    EXPECT_NEAR(drawnCentreY("Frog"), rest - 90.0f, 0.5f);
    run(3.0f);  // held at the end, no bounce back and no overshoot
    EXPECT_NEAR(drawnCentreY("Frog"), rest - 90.0f, 0.5f);
    EXPECT_NEAR(drawn("Frog")->rect.h, 150.0f, 0.5f);
    EXPECT_FLOAT_EQ(animator("Frog").progress(0), 1.0f);
    EXPECT_FLOAT_EQ(rt.find("Frog")->position().y, logicalY);  // only the drawing moved
}

TEST_F(MotionTest, TweenGoesBackWhenTheParameterClearsAndTurnsMidWay) {
    const float rest = drawnCentreY("Frog");
    animator("Frog").setBool("goup", true);
    run(1.0f);
    animator("Frog").setBool("goup", false);
    for (int i = 0; i < 6; ++i)
        rt.advance(kStep);  // 0.1 s of the 0.25 s way back
    EXPECT_NEAR(drawnCentreY("Frog"), rest - 90.0f * 0.6f, 0.5f);
    // Set again on the way down: it climbs from where it is, it does not jump to the start.
    animator("Frog").setBool("goup", true);
    rt.advance(kStep);
    EXPECT_NEAR(drawnCentreY("Frog"), rest - 90.0f * (0.6f + kStep / 0.5f), 0.5f);
    animator("Frog").setBool("goup", false);
    run(1.0f);
    EXPECT_FLOAT_EQ(drawnCentreY("Frog"), rest);
    EXPECT_FLOAT_EQ(animator("Frog").progress(0), 0.0f);
}

TEST_F(MotionTest, TweenWithoutAParameterPlaysOnceWhenTheAnimatorStartsAndStays) {
    // The first frame already ran, so the banner is one step into its 0.2 s.
    EXPECT_GT(drawn("Banner")->rect.w, 100.0f);
    EXPECT_LT(drawn("Banner")->rect.w, 110.0f);
    run(0.1f);  // seven frames of twelve: past half way, where inOut has slowed down again
    const float k = 7.0f / 12.0f, eased = 1.0f - 2.0f * (1.0f - k) * (1.0f - k);
    EXPECT_NEAR(drawn("Banner")->rect.w, 100.0f * (1.0f + eased), 0.1f);
    run(5.0f);
    EXPECT_NEAR(drawn("Banner")->rect.w, 200.0f, 0.01f);
    EXPECT_NEAR(drawn("Banner")->tint.a, 0.5f, 1e-4f);
}

TEST_F(MotionTest, FramesPlayedOnceHoldTheLastPictureThenGiveBackTheObjectsOwn) {
    EXPECT_EQ(drawn("Frog")->picture, "leaf");
    animator("Frog").setBool("goup", true);
    rt.advance(kStep);
    EXPECT_EQ(drawn("Frog")->picture, "frame_a");
    run(0.1f);
    EXPECT_EQ(drawn("Frog")->picture, "frame_b");
    run(0.1f);
    EXPECT_EQ(drawn("Frog")->picture, "frame_c");
    run(2.0f);
    EXPECT_EQ(drawn("Frog")->picture, "frame_c");
    EXPECT_EQ(animator("Frog").frame(1), 2u);
    animator("Frog").setBool("goup", false);
    EXPECT_EQ(drawn("Frog")->picture, "leaf");
    // Switched on again, the sequence starts over.
    animator("Frog").setBool("goup", true);
    rt.advance(kStep);
    EXPECT_EQ(drawn("Frog")->picture, "frame_a");
}

TEST_F(MotionTest, LoopingFramesTurnUntilTheAnimatorIsDisabledAndThenShowTheSpritesPicture) {
    // The wheel's renderer has no picture of its own: only the frames draw it.
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        seen.push_back(drawn("Wheel")->picture);
        run(0.1f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"frame_a", "frame_b", "frame_c", "frame_a", "frame_b",
                                              "frame_c", "frame_a", "frame_b"}));
    animator("Wheel").setEnabled(false);
    EXPECT_FALSE(drawn("Wheel"));
    rt.find("Wheel")->get<SpriteRenderer>()->sprite = {"sun"};  // the face it rests on
    run(0.5f);
    EXPECT_EQ(drawn("Wheel")->picture, "sun");
}

TEST_F(MotionTest, FramesReplaceAnImagesPictureAndTheLastPlayingSequenceWins) {
    EXPECT_EQ(drawn("Die")->picture, "sun");
    animator("Die").setBool("roll", true);
    run(0.05f);
    EXPECT_EQ(drawn("Die")->picture, "frame_b");
    animator("Die").setBool("wild", true);
    EXPECT_EQ(drawn("Die")->picture, "frame_a");
    animator("Die").setBool("wild", false);
    EXPECT_EQ(drawn("Die")->picture, "frame_b");
    animator("Die").setBool("roll", false);
    EXPECT_EQ(drawn("Die")->picture, "sun");
}

// Broken motions stop the load at the motion, with the reason.
struct BadMotion {
    const char* name;
    const char* motion;
    const char* path;
    const char* reason;
};

class BadMotions : public RuntimeFixture, public ::testing::WithParamInterface<BadMotion> {};

TEST_P(BadMotions, StopTheLoadAtTheMotion) {
    const selva::test::ScratchDir scratch("selva-motions");
    const std::filesystem::path& folder = scratch.path();
    std::ofstream(folder / "Bad.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Animator", )"
        << R"("motions": [{"kind": "bob"}, )" << GetParam().motion << "]}]}]}";
    rt.setScenesFolder(folder);
    const auto error = rt.openScreen("Bad");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, GetParam().path);
    EXPECT_NE(error->reason.find(GetParam().reason), std::string::npos) << error->reason;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadMotions,
    ::testing::Values(
        BadMotion{"FramesWithAMissingPicture",
                  R"({"kind": "frames", "pictures": ["leaf", "nothing"]})",
                  "/objects/0/components/0/motions/1/pictures/1", "no picture \"nothing\""},
        BadMotion{"FramesWithoutPictures", R"({"kind": "frames", "fps": 10})",
                  "/objects/0/components/0/motions/1", "non-empty \"pictures\""},
        BadMotion{"FramesWithNoPictures", R"({"kind": "frames", "pictures": []})",
                  "/objects/0/components/0/motions/1", "\"pictures\""},
        BadMotion{"FramesAtZeroFps", R"({"kind": "frames", "pictures": ["leaf"], "fps": 0})",
                  "/objects/0/components/0/motions/1", "\"fps\""},
        BadMotion{"FramesWithAnOffset",
                  R"({"kind": "frames", "pictures": ["leaf"], "offset": [0, 1]})",
                  "/objects/0/components/0/motions/1", "\"offset\" for a \"frames\" motion"},
        BadMotion{"TweenWithAnUnknownEase",
                  R"({"kind": "tween", "offset": [0, 1], "ease": "bouncy"})",
                  "/objects/0/components/0/motions/1", "unknown ease \"bouncy\""},
        BadMotion{"TweenWithAShortOffset", R"({"kind": "tween", "offset": [1]})",
                  "/objects/0/components/0/motions/1", "\"offset\""},
        BadMotion{"TweenOfNegativeDuration", R"({"kind": "tween", "duration": -1})",
                  "/objects/0/components/0/motions/1", "\"duration\""},
        BadMotion{"TweenWithFps", R"({"kind": "tween", "fps": 3})",
                  "/objects/0/components/0/motions/1", "\"fps\" for a \"tween\""},
        BadMotion{"BobThatLoops", R"({"kind": "bob", "loop": true})",
                  "/objects/0/components/0/motions/1", "\"loop\" for a \"bob\""}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace selva::platform::test
