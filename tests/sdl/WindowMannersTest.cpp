// How the window behaves on a desktop: focus and minimising suspend the game, an unchanged
// picture is not drawn again, and the mixer's gains really reach the output.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "DiskMix.h"
#include "Screenshots.h"
#include "platform/sdl/SdlBackend.h"

namespace selva::platform {
namespace {

class WindowManners : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SdlRenderOptions options;
        options.vsync = false;
        std::string error;
        backend = SdlRenderBackend::create(options, error);
        if (!backend) GTEST_SKIP() << "no window on the dummy video driver: " << error;
        backend->pollEvents();
    }
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    std::vector<InputKind> kinds() {
        std::vector<InputKind> out;
        for (const InputEvent& e : backend->pollEvents())
            out.push_back(e.kind);
        return out;
    }
    std::unique_ptr<SdlRenderBackend> backend;
};

TEST_F(WindowManners, FocusAndMinimisingSuspendOnceAndResumeWhenBothAreBack) {
    using K = InputKind;
    const struct {
        std::vector<Uint8> events;
        std::vector<K> expected;
    } cases[] = {
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {K::Suspend, K::Resume}},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {K::Suspend, K::Resume}},
        // Minimising also takes the focus: one Suspend, and no Resume until both are back.
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {K::Suspend}},
        {{SDL_WINDOWEVENT_FOCUS_GAINED}, {K::Resume}},
        {{SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_MOVED}, {}},
    };
    for (const auto& c : cases) {
        for (Uint8 e : c.events)
            pushWindowEvent(e);
        EXPECT_EQ(kinds(), c.expected);
    }
}

TEST_F(WindowManners, ASameLookingFrameIsNotDrawnAgainUnlessTheWindowWasSpoilt) {
    Frame frame;
    frame.commands = {DrawRect{{100, 100, 200, 100}, {1, 0, 0, 1}}};
    backend->present(frame);
    const auto drawn = backend->stats().frames;
    backend->present(frame);
    // A tenth of a design pixel is less than a window pixel at 1280 x 720.
    std::get<DrawRect>(frame.commands[0]).rect.x += 0.1f;
    backend->present(frame);
    EXPECT_EQ(backend->stats().frames, drawn);
    EXPECT_EQ(backend->stats().unchangedFrames, 2u);

    std::get<DrawRect>(frame.commands[0]).rect.x += 5.0f;
    backend->present(frame);
    EXPECT_EQ(backend->stats().frames, drawn + 1) << "a visible move must be drawn";

    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    backend->pollEvents();
    backend->present(frame);
    EXPECT_EQ(backend->stats().frames, drawn + 2) << "an exposed window must be drawn again";
}

// What lies under the opaque part of a later picture (a bonus's board over the table) is not
// drawn, and its changes (a flashing cell) draw nothing; under the see-through rim it shows.
TEST_F(WindowManners, WhatAnOpaqueBoardHidesChangesNothingOnTheWindow) {
    backend->setPictureSource(testing::testPictures());
    const DrawPicture board{"board", {0, 0, 800, 450}, {1, 1, 1, 1}};
    Frame frame;
    frame.commands = {DrawPicture{"white", {300, 150, 100, 100}, {1, 1, 1, 1}}, board};
    backend->present(frame);
    backend->present(frame);  // the board's opacity is known once it is drawn
    const auto drawn = backend->stats().frames;
    std::get<DrawPicture>(frame.commands[0]).tint = {1, 0, 0, 0.5f};
    backend->present(frame);
    std::get<DrawPicture>(frame.commands[0]).picture = "halves";
    backend->present(frame);
    EXPECT_EQ(backend->stats().frames, drawn) << "a change under the board was drawn";

    std::get<DrawPicture>(frame.commands[0]).rect = {4, 150, 40, 40};  // under the rim
    backend->present(frame);
    EXPECT_EQ(backend->stats().frames, drawn + 1);
    std::get<DrawPicture>(frame.commands[0]).picture = "white";
    backend->present(frame);
    EXPECT_EQ(backend->stats().frames, drawn + 2) << "a change under the rim shows";
}

// A bonus draws twelve opaque suns on its board: the board still hides the table's flashing
// cell, however many small pictures lie on it (the suns are themselves opaque covers).
TEST_F(WindowManners, ABoardHidesTheCellUnderItWhateverIsDrawnOnTheBoard) {
    backend->setPictureSource(testing::testPictures());
    for (int suns : {0, 3, 12}) {
        SCOPED_TRACE(suns);
        Frame frame;
        frame.commands = {DrawPicture{"white", {300, 150, 100, 100}, {1, 1, 1, 1}},
                          DrawPicture{"board", {0, 0, 800, 450}, {1, 1, 1, 1}}};
        for (int k = 0; k < suns; ++k)
            frame.commands.push_back(
                DrawPicture{"white", {60.0f + 55.0f * float(k), 330, 40, 40}, {1, 1, 1, 1}});
        backend->present(frame);
        backend->present(frame);  // the pictures' opacity is known once they are drawn
        const auto drawn = backend->stats().frames;
        for (const char* flash : {"halves", "white", "halves"}) {
            std::get<DrawPicture>(frame.commands[0]).picture = flash;
            backend->present(frame);
        }
        EXPECT_EQ(backend->stats().frames, drawn) << "the hidden cell's flash was drawn";
        std::get<DrawPicture>(frame.commands.back()).rect.y += 10.0f;  // what shows still does
        backend->present(frame);
        EXPECT_EQ(backend->stats().frames, drawn + 1);
    }
}

// With the software renderer a frame that changed in a few places is redrawn and shown only
// there. What the window then shows must be what a whole redraw of the same frame shows.
TEST_F(WindowManners, AFrameRedrawnInPartsLooksLikeTheFrameDrawnWhole) {
    backend->setPictureSource(testing::testPictures());
    const Color opaque{1, 1, 1, 1};
    Frame base;
    base.clear = {0.1f, 0.3f, 0.2f, 1};
    base.commands = {
        DrawRect{{0, 0, 500, 450}, {0.5f, 0.2f, 0.1f, 1}},
        DrawRect{{200, 0, 400, 225}, {0.2f, 0.2f, 0.6f, 0.6f}},
        DrawPicture{"framed", {100, 250, 300, 120}, opaque, 0.0f, {10, 10, 10, 10}},  // stretched
        DrawPicture{"halves", {450, 100, 40, 40}, opaque},
        DrawText{"WAIT 12h0m5s", 24, true, {1, 1, 0.6f, 1}, {450, 300, 300, 40}, TextAlign::Center},
        DrawPicture{"white", {600, 150, 60, 60}, {1, 0.5f, 0, 0.7f}},
        DrawPicture{"halves", {650, 300, 50, 50}, opaque, 30.0f},
        DrawClip{{50, 50, 200, 100}, true},
        DrawPicture{"white", {100, 60, 30, 30}, {0.2f, 0.9f, 0.2f, 1}},
        DrawClip{},
        DrawPicture{"ramp", {420, 380, 310, 61}, {1, 1, 1, 0.8f}},  // its square raster stretched
    };
    const struct {
        const char* what;
        std::function<void(Frame&)> change;
        bool inParts;
    } cases[] = {
        {"a moved sprite",
         [](Frame& f) {
             std::get<DrawPicture>(f.commands[3]).rect = {470, 110, 40, 40};
         },
         true},
        {"a sprite moved over a stretched picture",
         [](Frame& f) {
             std::get<DrawPicture>(f.commands[3]).rect = {380, 240, 40, 40};
         },
         true},
        {"a sprite moved onto a stretched picture's middle",
         [](Frame& f) {
             std::get<DrawPicture>(f.commands[3]).rect = {565, 400, 10, 10};
         },
         true},
        {"a changed text",
         [](Frame& f) { std::get<DrawText>(f.commands[4]).text = "WAIT 12h0m4s"; }, true},
        {"a picture removed", [](Frame& f) { f.commands.erase(f.commands.begin() + 5); }, true},
        {"a rectangle added",
         [](Frame& f) {
             f.commands.insert(f.commands.begin() + 2,
                               DrawRect{{300, 380, 60, 30}, {1, 1, 1, 0.5f}});
         },
         true},
        {"a picture turned further",
         [](Frame& f) { std::get<DrawPicture>(f.commands[6]).rotationDegrees = 33.0f; }, true},
        {"a picture moved inside a clip",
         [](Frame& f) { std::get<DrawPicture>(f.commands[8]).rect.x = 230.0f; }, true},
        {"another background",
         [](Frame& f) {
             f.clear = {0, 0, 0, 1};
         },
         false},
        {"a change over most of the window",
         [](Frame& f) {
             std::get<DrawRect>(f.commands[0]).color = {0.6f, 0.2f, 0.1f, 1};
         },
         false},
    };
    testing::TempDir dir;
    auto spoil = [this] {
        pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        backend->pollEvents();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frame changed = base;
        c.change(changed);
        spoil();
        backend->present(base);
        const auto before = backend->stats();
        backend->present(changed);
        ASSERT_EQ(backend->stats().frames, before.frames + 1);
        EXPECT_EQ(backend->stats().partialFrames, before.partialFrames + (c.inParts ? 1u : 0u));
        const std::string inParts = dir.file("parts.png"), whole = dir.file("whole.png");
        ASSERT_TRUE(backend->saveScreenshot(inParts));
        spoil();
        backend->present(changed);
        ASSERT_TRUE(backend->saveScreenshot(whole));
        const testing::Image a(inParts), b(whole);
        ASSERT_TRUE(a.ok() && b.ok());
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        int differ = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (!a.at(x, y).near(b.at(x, y), 0) && differ++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(differ, 0) << "first at (" << firstX << ", " << firstY
                             << "): " << a.at(std::max(0, firstX), std::max(0, firstY))
                             << " drawn in parts, "
                             << b.at(std::max(0, firstX), std::max(0, firstY)) << " whole";
    }
}

TEST_F(WindowManners, ShiftTabIsAKeyOfItsOwn) {
    for (Uint16 mod : {KMOD_NONE, KMOD_LSHIFT}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_TAB;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    const std::vector<InputEvent> events = backend->pollEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, "Tab");
    EXPECT_EQ(events[1].key, "Shift+Tab");
}

// Waiting for input ends at once when there is some, wherever it waits; the backend counts
// why each wait ended, so no clock has to tell.
TEST_F(WindowManners, WaitingReturnsWhenInputArrives) {
    const struct {
        const char* what;
        std::function<void(SdlRenderBackend&)> give;
        bool input;
    } cases[] = {
        {"an injected key",
         [](SdlRenderBackend& b) {
             b.inject({InputKind::KeyDown, 0, 0, "Space"});
         },
         true},
        {"an event in SDL's queue",
         [](SdlRenderBackend&) {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         },
         true},
        {"nothing", [](SdlRenderBackend&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SdlRenderStats before = backend->stats();
        c.give(*backend);
        // With input waiting the longest wait must not start; without, a short one runs out.
        backend->waitForEvents(c.input ? 30.0 : 0.02);
        const SdlRenderStats after = backend->stats();
        EXPECT_EQ(after.wokenByInput - before.wokenByInput, c.input ? 1u : 0u);
        EXPECT_EQ(after.waitsTimedOut - before.waitsTimedOut, c.input ? 0u : 1u);
        backend->pollEvents();
    }
}

// The peak of what the mixer wrote while `play` ran with a half-second beep, on the disk driver.
int mixedPeak(const std::function<void(SdlAudioBackend&)>& play, bool& skipped) {
    return testing::peakOf(testing::mixedOnDisk(
        [&](SdlAudioBackend& audio) {
            audio.addClip("beep", testing::tone(0.5, 44100, 1, 16000));
            play(audio);
        },
        skipped));
}

TEST(MixerGain, GainsAreHeardAtTheOutput) {
    const struct {
        const char* what;
        std::function<void(SdlAudioBackend&)> play;
        bool audible;
    } cases[] = {
        {"full gain",
         [](SdlAudioBackend& a) {
             a.play("beep", false, 1.0f);
             ASSERT_TRUE(testing::mixFor(a, 0.3));
         },
         true},
        {"started at gain 0",
         [](SdlAudioBackend& a) {
             a.play("beep", true, 0.0f);
             ASSERT_TRUE(testing::mixFor(a, 0.3));
         },
         false},
        {"turned down while playing",
         [](SdlAudioBackend& a) {
             const VoiceId v = a.play("beep", true, 0.0f);
             a.setGain(v, 1.0f);
             a.setGain(v, 0.0f);
             ASSERT_TRUE(testing::mixFor(a, 0.3));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool skipped = false;
        const int peak = mixedPeak(c.play, skipped);
        if (skipped) GTEST_SKIP() << "no disk audio driver";
        if (c.audible)
            EXPECT_GT(peak, 6000);  // the beep of 16000, mixed at half its level
        else
            EXPECT_EQ(peak, 0);
    }
}

}  // namespace
}  // namespace selva::platform
