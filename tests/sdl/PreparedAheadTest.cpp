// What a window shows first, and a picture that keeps pulsing, are rasterised ahead: the
// frames themselves make no picture and render no text, whatever the screen draws. And a slow
// pulse says when it next changes a pixel, so the frames between need not be made.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/Elements.h"
#include "platform/Log.h"
#include "platform/Pictures.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"

namespace selva::platform {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kPixelsPerDesignPixel = 1.6f;  // at 1280 x 720

class PreparedAhead : public ::testing::Test {
protected:
    void SetUp() override {
        SdlRenderOptions options;
        options.headless = true;
        options.width = 1280;
        options.height = 720;
        std::string error;
        backend = SdlRenderBackend::create(options, error);
        ASSERT_NE(backend, nullptr) << error;
        rt.log().setEcho(false);
        rt.setScenesFolder(SELVA_TEST_SCENES);
        rt.pictures().add("ground",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='450'>"
                          "<rect width='800' height='450' fill='#2d5a27'/></svg>");
        rt.pictures().add("emblem",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='110' height='110'>"
                          "<circle cx='55' cy='55' r='50' fill='#f6d56b'/></svg>");
        rt.setRenderBackend(backend.get());
        rt.setPrepareScreensAhead(true);
    }

    // One frame; returns how many pictures and texts its drawing made.
    int frame() {
        rt.advance(kStep);
        const SdlRenderStats before = backend->stats();
        rt.present();
        const SdlRenderStats after = backend->stats();
        return int(after.pictureRasters - before.pictureRasters +
                   (after.textRenders - before.textRenders));
    }

    // The first screen up, its preparation waited for (the worker thread may be slow here).
    void openPulse() {
        ASSERT_FALSE(rt.openScreen("Pulse"));
        EXPECT_EQ(frame(), 0);
        while (backend->preparePending()) {
        }
        for (int i = 0; i < 10 && rt.screenName() != "Pulse"; ++i)
            EXPECT_EQ(frame(), 0);
        ASSERT_EQ(rt.screenName(), "Pulse");
    }

    RectF emblemRect() const {
        for (const DrawCommand& c : rt.buildFrame().commands)
            if (const auto* p = std::get_if<DrawPicture>(&c); p && p->picture == "emblem")
                return p->rect;
        return {};
    }
    int emblemPixels() const { return int(std::lround(emblemRect().w * kPixelsPerDesignPixel)); }

    Runtime rt;
    std::unique_ptr<SdlRenderBackend> backend;
};

// The first screen waits unseen, as later ones do, until its background, its picture and its
// text are ready: no frame stalls on them, and the one that shows it draws them all.
TEST_F(PreparedAhead, TheFirstScreenComesUpWholeWithNothingMadeInItsFrames) {
    ASSERT_FALSE(rt.openScreen("Pulse"));
    EXPECT_TRUE(rt.screenName().empty()) << "built, not shown before it is ready";
    EXPECT_EQ(rt.find("Emblem"), nullptr);
    EXPECT_EQ(frame(), 0);
    EXPECT_TRUE(rt.buildFrame().commands.empty());
    while (backend->preparePending()) {
    }
    int frames = 0;
    while (rt.screenName() != "Pulse" && frames < 10) {
        EXPECT_EQ(frame(), 0);
        ++frames;
    }
    ASSERT_EQ(rt.screenName(), "Pulse");
    EXPECT_EQ(rt.time(), 0.0) << "the game's time begins with its first screen";
    EXPECT_EQ(frame(), 0) << "its first frame made pictures or texts";
    EXPECT_EQ(rt.buildFrame().commands.size(), 3u);
    EXPECT_EQ(backend->stats().textRenders, 1u) << "the text rendered more than once";
}

// A screen that cannot be built is refused at once, as without preparing ahead.
TEST_F(PreparedAhead, AFirstScreenThatCannotBeBuiltIsRefusedAtOnce) {
    const auto error = rt.openScreen("NoSuchScreen");
    ASSERT_TRUE(error);
    EXPECT_GT(rt.secondsUntilDue(), 0.0) << "still waiting for a screen";
    EXPECT_TRUE(rt.screenName().empty());
}

// Each size a pulse passes through is rasterised once, a moment ahead, not in the frame that
// first draws it: two whole pulses draw the picture at several sizes and make nothing.
TEST_F(PreparedAhead, APulseIsRasterisedAtEachOfItsSizesAheadAndNeverInItsFrames) {
    openPulse();
    std::set<int> sizes;
    int made = 0;
    for (int i = 0; i < int(2 * 1.6f / kStep); ++i) {
        rt.advance(kStep);
        // The drawing alone: the runtime's own present also takes in what the worker made.
        const std::uint64_t before = backend->stats().pictureRasters;
        backend->present(rt.buildFrame());
        made += int(backend->stats().pictureRasters - before);
        rt.present();
        sizes.insert(emblemPixels());
        while (backend->preparePending()) {  // the worker keeps up, as it has time to
        }
    }
    EXPECT_GE(sizes.size(), 5u) << "the pulse did not change the picture's size";
    EXPECT_EQ(made, 0) << "pictures rasterised in the frames of the pulse";
}

// Between two of its pixels a pulse changes nothing on the screen: the runtime tells how many
// frames ahead it next does, and it is right, frame by frame, over two pulses.
TEST_F(PreparedAhead, ASlowPulseTellsWhenItNextChangesAPixel) {
    openPulse();
    frame();  // the pulse under way
    int waits = 0, sizes = 0;
    for (int i = 0; i < int(2 * 1.6f / kStep);) {
        const double shows = rt.secondsUntilMotionShows(kStep, 0.5);
        ASSERT_GE(shows, kStep * 0.999)
            << "a moving pulse changes a pixel this frame at the soonest";
        const int ahead = int(std::lround(shows / kStep));
        const RectF now = backend->snapped(emblemRect());
        for (int k = 1; k < ahead; ++k, ++i) {
            frame();
            ASSERT_EQ(backend->snapped(emblemRect()), now) << "frame " << i << ": changed early";
        }
        frame(), ++i;
        if (ahead < int(0.5 / kStep)) {
            EXPECT_NE(backend->snapped(emblemRect()), now) << "frame " << i << ": changed late";
            sizes += backend->snapped(emblemRect()).w != now.w;
        }
        waits += ahead > 1;
    }
    EXPECT_GT(waits, 10) << "the pulse changed a pixel nearly every frame";
    EXPECT_GE(sizes, 8);
}

// Nothing moving explains a change, or the loops are about to rest: no wait is offered.
TEST_F(PreparedAhead, NoWaitWithoutAMotionOrAcrossTheMomentLoopsComeToRest) {
    openPulse();
    rt.find("Emblem")->get<Animator>()->setEnabled(false);
    frame();
    EXPECT_EQ(rt.secondsUntilMotionShows(kStep, 0.5), 0.0);
    rt.find("Emblem")->get<Animator>()->setEnabled(true);
    while (rt.secondsSinceInput() < Animator::kRestAfterSeconds - 0.5)
        frame();
    int checked = 0;
    for (double left; (left = Animator::kRestAfterSeconds - rt.secondsSinceInput()) > 0; frame()) {
        EXPECT_LE(rt.secondsUntilMotionShows(kStep, 0.5), std::max(0.0, left - kStep) + 1e-9);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace selva::platform
