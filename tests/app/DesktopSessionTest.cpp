// The game run as a desktop application: the log's header line, and a window that opens as it
// was left (size, fullscreen) unless the command line says otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"
#include "tests/app/SessionSupport.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssetsAndDummyDevices();
        ::setenv("DISPLAY", ":selva-test", 1);
        options.dataDir = (dir / "data").string();
        options.noAds = true;
        options.seed = 1;
    }

    // A session started with `options`, its first frame drawn; null, with the failure
    // recorded, when it does not start.
    std::unique_ptr<GameSession> started() {
        auto session = std::make_unique<GameSession>();
        if (session->start(options, err) != 0) {
            ADD_FAILURE() << err.str();
            return nullptr;
        }
        session->frame();
        return session;
    }

    test::ScratchDir scratch{"selva-desktop"};
    const fs::path dir = scratch.path();
    AppOptions options;
    std::ostringstream err;
};

TEST_F(DesktopSession, EachRunOfTheLogStartsWithTheVersionAndTheTime) {
    options.headless = true;
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(started());
    std::ifstream log(fs::path(options.dataDir) / "selva.log");
    std::vector<std::string> headers;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("==== ", 0) == 0) headers.push_back(line);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(
        headers[0].rfind(std::string("==== Selva Slots ") + gameVersion() + ", started 20", 0), 0u)
        << headers[0];
}

TEST_F(DesktopSession, TheWindowOpensAsItWasLeft) {
    options.width = 900;
    options.height = 506;
    options.sizeGiven = true;
    {
        const auto session = started();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->runtime().renderBackend()->screenWidth(), 900);
    }
    options.width = 1280;
    options.height = 720;
    options.sizeGiven = false;
    {
        const auto session = started();
        ASSERT_TRUE(session);
        platform::RenderBackend& window = *session->runtime().renderBackend();
        EXPECT_EQ(window.screenWidth(), 900) << "the size of the last run";
        EXPECT_EQ(window.screenHeight(), 506);
        EXPECT_FALSE(window.fullscreen());
        window.setFullscreen(true);  // F11
    }
    {
        const auto session = started();
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->runtime().renderBackend()->fullscreen()) << "fullscreen is remembered";
        session->runtime().renderBackend()->setFullscreen(false);
    }
    options.sizeGiven = true;  // --size 1280x720 wins over the remembered size
    const auto session = started();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->runtime().renderBackend()->screenWidth(), 1280);
    EXPECT_FALSE(session->runtime().renderBackend()->fullscreen());
}

TEST_F(DesktopSession, AHeadlessRunKeepsTheRememberedWindow) {
    options.width = 900;
    options.height = 506;
    options.sizeGiven = true;
    ASSERT_TRUE(started());
    options.headless = true;
    options.width = 400;
    options.height = 225;
    {
        const auto session = started();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->runtime().preferences().window->width, 900);
    }
    options.headless = false;
    options.sizeGiven = false;
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    EXPECT_EQ(session.runtime().renderBackend()->screenWidth(), 900);
}

// Sounds are made when a play of them could first be heard: the menu's theme in a window
// with a sound device, nothing in a headless run or a muted game, and never a bonus's music
// before a bonus.
TEST_F(DesktopSession, ASoundIsMadeOnlyOnceItCanBeHeard) {
    struct Case {
        const char* what;
        bool headless, mute, themeMade;
    };
    for (const Case& c : {Case{"window", false, false, true}, Case{"headless", true, false, false},
                          Case{"muted", false, true, false}}) {
        options.headless = c.headless;
        auto session = std::make_unique<GameSession>();
        ASSERT_EQ(session->start(options, err), 0) << err.str();
        platform::Runtime& rt = session->runtime();
        platform::Preferences chosen = rt.preferences();
        chosen.mute = c.mute;
        rt.changePreferences(chosen);
        ASSERT_GE(runUntilScreen(*session, "MainMenu"), 0) << c.what;
        for (int frame = 0; frame < 5; ++frame)
            session->frame();
        EXPECT_EQ(rt.audio().clipRequested("jungleTheme"), c.themeMade) << c.what;
        EXPECT_FALSE(rt.audio().clipRequested("bonus1BG")) << c.what;
        // The short one-shots are made at start where they can be heard, before any play.
        if (!c.mute) {
            EXPECT_EQ(rt.audio().clipRequested("buttonClick"), !c.headless) << c.what;
        }
        if (c.mute) {
            chosen.mute = false;
            rt.changePreferences(chosen);
            EXPECT_TRUE(rt.audio().clipRequested("jungleTheme")) << "unmuted, the theme is made";
        }
        chosen.mute = false;
        rt.changePreferences(chosen);
    }
}

}  // namespace
}  // namespace selva::app
