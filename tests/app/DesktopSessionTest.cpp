// The game run as a desktop application: the log's header line, and a window that opens as it
// was left (size, fullscreen) unless the command line says otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "platform/Runtime.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SELVA_ASSETS", SELVA_ASSETS_DIR, 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window, but never on a real display
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("DISPLAY", ":selva-test", 1);
        dir = fs::temp_directory_path() /
              ("selva-desktop-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        options.dataDir = (dir / "data").string();
        options.noAds = true;
        options.seed = 1;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    AppOptions options;
    std::ostringstream err;
};

TEST_F(DesktopSession, EachRunOfTheLogStartsWithTheVersionAndTheTime) {
    options.headless = true;
    for (int run = 0; run < 2; ++run) {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        session.frame();
    }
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
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        session.frame();
        EXPECT_EQ(session.runtime().renderBackend()->screenWidth(), 900);
    }
    options.width = 1280;
    options.height = 720;
    options.sizeGiven = false;
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        session.frame();
        platform::RenderBackend& window = *session.runtime().renderBackend();
        EXPECT_EQ(window.screenWidth(), 900) << "the size of the last run";
        EXPECT_EQ(window.screenHeight(), 506);
        EXPECT_FALSE(window.fullscreen());
        window.setFullscreen(true);  // F11
    }
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        session.frame();
        EXPECT_TRUE(session.runtime().renderBackend()->fullscreen()) << "fullscreen is remembered";
        session.runtime().renderBackend()->setFullscreen(false);
    }
    options.sizeGiven = true;  // --size 1280x720 wins over the remembered size
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    session.frame();
    EXPECT_EQ(session.runtime().renderBackend()->screenWidth(), 1280);
    EXPECT_FALSE(session.runtime().renderBackend()->fullscreen());
}

TEST_F(DesktopSession, AHeadlessRunKeepsTheRememberedWindow) {
    options.width = 900;
    options.height = 506;
    options.sizeGiven = true;
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        session.frame();
    }
    options.headless = true;
    options.width = 400;
    options.height = 225;
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        session.frame();
        EXPECT_EQ(session.runtime().preferences().window->width, 900);
    }
    options.headless = false;
    options.sizeGiven = false;
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    EXPECT_EQ(session.runtime().renderBackend()->screenWidth(), 900);
}

}  // namespace
}  // namespace selva::app
