// Window mode on SDL's dummy video driver: real SDL events in, game events out.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Screenshots.h"
#include "platform/sdl/SdlBackend.h"

namespace selva::platform {
namespace {

// Each test opens a window of its own on SDL's dummy driver and drives it from outside. Mouse and
// key events go into SDL's queue or through inject(), pollEvents() turns them into InputEvents,
// and the tests compare those, the window's state or a saved screenshot. SetUp drains the queue
// first, so a poll in a test returns just what that test pushed.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument overwrites a value already set in the environment. It has to happen
        // before create(), because SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // never a real display, even when one exists
        SdlRenderOptions options;
        options.vsync = false;
        std::string error;
        backend = SdlRenderBackend::create(options, error);
        // The skip returns from SetUp, so the lines below do not run on a null backend, and the
        // test body is not run either.
        if (!backend) GTEST_SKIP() << "no window on the dummy video driver: " << error;
        // The window is looked up by SDL's ids. It need not have id 1, as earlier tests in the
        // same process opened windows too, so ids up to 63 are tried.
        window = SDL_GetWindowFromID(1);
        for (Uint32 id = 2; !window && id < 64; ++id)
            window = SDL_GetWindowFromID(id);
        backend->pollEvents();  // drop the window's own start-up events
    }

    static void pushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }

    // Coordinates are window pixels, not design units. Press and release differ only in the type,
    // since the event's state field stays 0.
    static void pushButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<SdlRenderBackend> backend;
    SDL_Window* window = nullptr;
};

TEST_F(SdlWindow, OpensTheGameWindow) {
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Selva Slots");
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_ALLOW_HIGHDPI);
    EXPECT_FALSE(backend->headless());
    EXPECT_EQ(backend->screenWidth(), 1280);
    EXPECT_EQ(backend->screenHeight(), 720);
    // It shrinks no further than the design size, where every text still fits.
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
}

TEST_F(SdlWindow, TranslatesPointerKeysAndQuit) {
    // Window pixels become design units: 800 / 1280 = 0.625, so (640, 360) arrives as (400, 225)
    // and the far corner (1280, 720) as (800, 450).
    pushButton(SDL_MOUSEBUTTONDOWN, 640, 360);
    pushButton(SDL_MOUSEBUTTONUP, 1280, 720);
    pushButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);  // not a tap
    pushKey(SDLK_SPACE);
    pushKey(SDLK_SPACE, KMOD_NONE, 1);  // auto-repeat: ignored
    pushKey(SDLK_a);
    pushKey(SDLK_ESCAPE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    backend->inject({InputKind::KeyDown, 0, 0, "Return"});  // injected events come last

    const std::vector<InputEvent> events = backend->pollEvents();
    // Nine events went in; the right button and the repeated Space are dropped, which leaves
    // seven.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, InputKind::PointerDown);
    EXPECT_FLOAT_EQ(events[0].x, 400);
    EXPECT_FLOAT_EQ(events[0].y, 225);
    EXPECT_EQ(events[1].kind, InputKind::PointerUp);
    EXPECT_FLOAT_EQ(events[1].x, 800);
    EXPECT_FLOAT_EQ(events[1].y, 450);
    EXPECT_EQ(events[2].key, "Space");
    EXPECT_EQ(events[3].key, "A");
    EXPECT_EQ(events[4].key, "Escape");
    EXPECT_EQ(events[5].kind, InputKind::Quit);
    EXPECT_EQ(events[6].key, "Return");
}

TEST_F(SdlWindow, F11AndAltEnterToggleFullscreen) {
    ASSERT_FALSE(backend->fullscreen());
    pushKey(SDLK_F11);
    std::vector<InputEvent> events = backend->pollEvents();
    EXPECT_TRUE(backend->fullscreen());
    ASSERT_EQ(events.size(), 1u);
    // F11 switches the mode and still reaches the game, while Alt+Enter below is swallowed.
    EXPECT_EQ(events[0].key, "F11");

    pushKey(SDLK_RETURN, KMOD_LALT);
    events = backend->pollEvents();
    EXPECT_FALSE(backend->fullscreen());
    EXPECT_TRUE(events.empty()) << "Alt+Enter must not reach the game as Return";

    backend->inject({InputKind::KeyDown, 0, 0, "F11"});  // a script's F11 acts the same
    backend->pollEvents();
    EXPECT_TRUE(backend->fullscreen());
}

TEST_F(SdlWindow, DrawsAndSavesScreenshots) {
    testing::TempDir dir;
    Frame frame;
    frame.clear = {0, 0, 1, 1};
    // The rectangle is 400 of the 800 design units wide, so the left half is red and the blue
    // clear colour shows on the right.
    frame.commands = {DrawRect{{0, 0, 400, 450}, {1, 0, 0, 1}}};
    backend->present(frame);
    const std::string path = dir.file("window.png");
    ASSERT_TRUE(backend->saveScreenshot(path));
    const testing::Image image(path);
    ASSERT_TRUE(image.ok());
    const int w = image.width(), h = image.height();
    // Sampling at a quarter and three quarters of the width stays clear of the seam, whatever size
    // the PNG has.
    EXPECT_TRUE(image.at(w / 4, h / 2).near({255, 0, 0})) << image.at(w / 4, h / 2);
    EXPECT_TRUE(image.at(3 * w / 4, h / 2).near({0, 0, 255})) << image.at(3 * w / 4, h / 2);
}

}  // namespace
}  // namespace selva::platform

// The initialiser runs before main, so the environment is registered before the tests start.
// GoogleTest owns and deletes it.
static ::testing::Environment* const sdlShutdown =
    ::testing::AddGlobalTestEnvironment(new selva::platform::testing::SdlShutdown);
