// The game as the app runs it: the data folder, the saved game on disk, the headless
// backend, scripts and screenshots, and the process's exit codes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "app/Game.h"
#include "core/GameManager.h"
#include "platform/Audio.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/store/SqlitePreferences.h"
#include "platform/store/SqliteSettings.h"
#include "platform/synth/Synth.h"
#include "tests/app/SessionSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSourceAssetsAndDummyDevices();
        options.headless = true;
        options.dataDir = (dir / "data").string();
        options.seed = 7;
    }

    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }

    static core::GameManager& gameManager(GameSession& session) {
        return *session.runtime().find("m")->get<core::GameManager>();
    }

    test::ScratchDir scratch{"selva-app"};
    const fs::path dir = scratch.path();
    AppOptions options;
    std::ostringstream err;
};

TEST_F(GameSessionTest, SplashOpensTheMenuAfterATenthWithTheBannerShown) {
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    EXPECT_EQ(session.runtime().screenName(), "Splash");
    const double at = runUntilScreen(session, "MainMenu");
    EXPECT_GE(at, 0.1 - 1e-6);
    EXPECT_LT(at, 0.1 + 1.0 / 60 + 1e-6);
    session.frame();
    EXPECT_TRUE(gameManager(session).isBannerVisible());
    EXPECT_NE(session.runtime().find("AdBanner"), nullptr);
}

TEST_F(GameSessionTest, TheSavedGameOutlivesTheRun) {
    uint32_t credit = 0;
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        runUntilScreen(session, "MainMenu");
        ASSERT_EQ(gameManager(session).slot().play(), 0);
        gameManager(session).slot().addCredit(
            777);  // given outside a game step: kept by the save at quit
        credit = gameManager(session).slot().getCredit();
    }
    GameSession again;
    ASSERT_EQ(again.start(options, err), 0) << err.str();
    runUntilScreen(again, "MainMenu");
    EXPECT_EQ(gameManager(again).slot().getCredit(), credit);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The simulator is a developer's tool: it plays its spins on a folder of its own and leaves
// the player's data folder, saved game, log and all, exactly as it was.
TEST_F(GameSessionTest, TheSimulatorLeavesThePlayersDataAsItWas) {
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        runUntilScreen(session, "MainMenu");
        gameManager(session).slot().debugCredit(1'000'000);
    }
    const auto before = folderBytes(dir / "data");
    ASSERT_TRUE(before.count("selva.db"));

    AppOptions simulating = options;
    simulating.simulator = true;
    {
        GameSession session;
        ASSERT_EQ(session.start(simulating, err), 0) << err.str();
        Slot& slot = gameManager(session).slot();
        for (int i = 0; i < 6000 && slot.hands == 0; ++i)
            session.frame();
        ASSERT_GT(slot.hands, 0u) << "the simulator played";
    }
    EXPECT_EQ(folderBytes(dir / "data"), before);
}

// A stored window no screen can hold is a bad preference, not a bad start: the game starts,
// headless or not, at the default size and says what it forgot.
TEST_F(GameSessionTest, AnUnusableStoredWindowIsForgottenWithAWarning) {
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
    }
    {
        std::string error;
        auto stored = platform::SqlitePreferences::open(dir / "data" / "selva.db", error);
        ASSERT_TRUE(stored) << error;
        auto values = stored->load();
        values["window"] = "0 10 10 20000 600";
        ASSERT_TRUE(stored->save(values));
    }
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    runUntilScreen(session, "MainMenu");
    std::ifstream in(dir / "data" / "selva.log");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("the window place \"0 10 10 20000 600\" is unusable"), std::string::npos)
        << log;
}

TEST_F(GameSessionTest, ASecondCopyOnTheSameFolderIsRefused) {
    GameSession first;
    ASSERT_EQ(first.start(options, err), 0) << err.str();
    GameSession second;
    std::ostringstream secondErr;
    EXPECT_EQ(second.start(options, secondErr), 1);
    EXPECT_NE(secondErr.str().find(options.dataDir), std::string::npos) << secondErr.str();
    EXPECT_NE(secondErr.str().find("already running"), std::string::npos) << secondErr.str();
}

TEST_F(GameSessionTest, AnUnreadableDataFileIsMovedAsideAndTheGameStartsFresh) {
    fs::create_directories(options.dataDir);
    const std::string garbage = "this is not a database, just words";
    std::ofstream(fs::path(options.dataDir) / "selva.db") << garbage;
    {
        GameSession session;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        runUntilScreen(session, "MainMenu");
        EXPECT_EQ(gameManager(session).slot().getCredit(), 10000u);
    }
    int movedAside = 0;
    for (const auto& entry : fs::directory_iterator(options.dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("selva.db.broken-", 0) != 0 || name.find("-wal") != std::string::npos)
            continue;
        ++movedAside;
        std::ifstream in(entry.path());
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, garbage);
    }
    EXPECT_EQ(movedAside, 1);
    std::ifstream log(fs::path(options.dataDir) / "selva.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("ERROR"), std::string::npos);
    EXPECT_NE(text.find("selva.db.broken-"), std::string::npos);
}

// A script presses a button through the real input path, takes a screenshot and quits.
TEST_F(GameSessionTest, ScriptClicksTakesAScreenshotAndQuits) {
    const fs::path shot = dir / "menu.png";
    options.script = write("run.txt",
                           "# press the store button once the menu is up\n"
                           "0.3 click StoreButton\n"
                           "0.4 screenshot " +
                               shot.string() +
                               "\n"
                               "0.5 quit\n")
                         .string();
    options.seconds = 5;
    GameSession session;
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    int frames = 0;
    while (session.frame())
        ++frames;
    EXPECT_LT(session.runtime().time(), 0.6);  // the script's quit ended the run
    // Headless, only the frame the screenshot takes is drawn.
    const auto* renderer =
        dynamic_cast<const platform::SdlRenderBackend*>(session.runtime().renderBackend());
    ASSERT_NE(renderer, nullptr);
    EXPECT_GT(frames, 20);
    EXPECT_EQ(renderer->stats().frames, 1u);
    bool clicked = false;
    for (const auto& play : session.runtime().audio().plays())
        clicked |= play.clip == "buttonClick";
    EXPECT_TRUE(clicked);

    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 1280);
    EXPECT_EQ(image->h, 720);
    // Not blank: the picture holds many different colours.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    std::set<uint32_t> colours;
    const auto* pixels = static_cast<const uint32_t*>(rgba->pixels);
    for (int i = 0; i < rgba->w * rgba->h; i += 97)
        colours.insert(pixels[i]);
    EXPECT_GT(colours.size(), 50u);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(image);
}

// A first screen that does not load ends the game with status 1 and the reason in the log.
TEST_F(GameSessionTest, ABrokenFirstScreenEndsTheGame) {
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    fs::copy(fs::path(SELVA_ASSETS_DIR) / "config.json", assets / "config.json");
    std::ofstream(assets / "scenes" / "Splash.json")
        << R"({"objects": [{"name": "m", "components": [{"type": "NoSuchThing"}]}]})";
    ::setenv("SELVA_ASSETS", assets.c_str(), 1);
    GameSession session;
    EXPECT_EQ(session.start(options, err), 1);
    std::ifstream log(fs::path(options.dataDir) / "selva.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("Splash.json"), std::string::npos) << text;
    EXPECT_NE(text.find("/objects/0/components/0"), std::string::npos) << text;
}

TEST_F(GameSessionTest, ABadScriptLineStopsTheRunBeforeItStarts) {
    options.script = write("bad.txt", "0.5 click PlayButton\n1.0 clik StoreButton\n").string();
    GameSession session;
    EXPECT_EQ(session.start(options, err), 1);
    EXPECT_NE(err.str().find("line 2"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(fs::path(options.dataDir) / "selva.db"));
}

test::CommandResult runGame(const std::string& prefix, const std::string& args) {
    return test::runCommand(prefix + " " + SELVA_GAME_PATH + " " + args);
}

// The developer's payout run, quit on the splash, leaves the player's saved game as it was:
// it never opens it.
TEST_F(GameSessionTest, TheSimulationRunNeverWritesThePlayersSavedGame) {
    fs::create_directories(options.dataDir);
    {
        auto store = platform::SqliteSettings::open(options.dataDir);
        ASSERT_TRUE(store.ok()) << store.error;
        const std::vector<platform::SettingEntry> saved = {
            {"PFLAGS", 1}, {"PCREDIT", 12345}, {"PJACKPOT1", 30000000}};
        ASSERT_TRUE(store.settings->write(saved));
    }
    const test::CommandResult run =
        runGame("", "--headless --simulator --seconds 0.05 --data-dir " + options.dataDir);
    ASSERT_EQ(run.status, 0) << run.out;
    auto store = platform::SqliteSettings::open(options.dataDir);
    ASSERT_TRUE(store.ok()) << store.error;
    EXPECT_EQ(store.settings->get("PCREDIT"), 12345);
    EXPECT_EQ(store.settings->get("PJACKPOT1"), 30000000);
    EXPECT_FALSE(fs::exists(fs::path(options.dataDir) / "selva.log"))
        << "nor logs into the player's folder";
}

TEST_F(GameSessionTest, ExitCodesOfTheGame) {
    const test::CommandResult unknown = runGame("", "--bogus");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "selva: unknown argument '--bogus' (try --help)\n");

    const test::CommandResult noDisplay =
        runGame("env -u DISPLAY -u WAYLAND_DISPLAY", "--data-dir " + options.dataDir);
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_NE(noDisplay.out.find("--headless"), std::string::npos) << noDisplay.out;

    const test::CommandResult version = runGame("", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("Selva Slots ", 0), 0u);

    const test::CommandResult run =
        runGame("", "--headless --seconds 0.2 --seed 3 --data-dir " + options.dataDir);
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST_F(GameSessionTest, DumpTreePrintsTheLiveTreeWhenTheRunEnds) {
    const test::CommandResult run = runGame(
        "", "--headless --seconds 0.5 --seed 3 --no-ads --dump-tree --data-dir " + options.dataDir);
    EXPECT_EQ(run.status, 0) << run.out;
    // The menu is up by then, beside the application object that survived the splash.
    EXPECT_NE(run.out.find("m at (0.00, 0.00): AudioSource, GameManager\n  spinPlayer at"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  CreditPlate at (0.00, 0.51) size (6.67, 0.98): Label\n"),
              std::string::npos)
        << run.out;
}

// ---- A helper that makes the clips (the browser page's worker)

struct FakeClipHelper {
    std::vector<std::string> names;
    std::vector<std::size_t> requested;
    std::vector<std::pair<std::size_t, platform::PcmClip>> ready;
    bool fails = false;
    bool refuses = false;

    ClipHelper helper() {
        ClipHelper h;
        h.start = [this](const std::vector<std::string>& all) {
            names = all;
            return !refuses;
        };
        h.request = [this](std::size_t index) { requested.push_back(index); };
        h.take = [this](std::size_t& index, platform::PcmClip& clip) {
            if (ready.empty()) return fails ? -1 : 0;
            index = ready.front().first;
            clip = std::move(ready.front().second);
            ready.erase(ready.begin());
            return 1;
        };
        return h;
    }
    std::size_t place(const std::string& name) const {
        return std::size_t(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

platform::PcmClip someSamples() {
    platform::PcmClip clip;
    clip.samples.assign(1000, 7);
    return clip;
}

// A session with a window (on the dummy driver) and sound, paced by its host as a page is, so
// that plays are heard and clips asked for.
class ClipHelperTest : public GameSessionTest {
protected:
    void SetUp() override {
        GameSessionTest::SetUp();
        options.headless = false;
        options.hostPaced = true;
    }
    // Frames, a millisecond apart, until `done` holds or about three seconds have gone by.
    template <class Done>
    static bool frameUntil(GameSession& session, Done done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            session.frame();
            SDL_Delay(1);
        }
        return done();
    }
};

TEST_F(ClipHelperTest, TheHelperIsAskedForEachClipWhenFirstWantedAndWhatItLeavesGoesToTheQueue) {
    FakeClipHelper fake;
    GameSession session;
    session.setClipHelper(fake.helper());
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    ASSERT_EQ(fake.names, platform::soundClipNames());
    platform::AudioSystem& audio = session.runtime().audio();
    session.frame();
    audio.play("coins", false, "test", true);
    audio.play("diceRoll", false, "test", true);
    const std::size_t coins = fake.place("coins"), dice = fake.place("diceRoll");
    ASSERT_NE(std::find(fake.requested.begin(), fake.requested.end(), coins), fake.requested.end());
    ASSERT_NE(std::find(fake.requested.begin(), fake.requested.end(), dice), fake.requested.end());

    // What it delivers is used as it comes; a place it does not know, or a clip it sends
    // twice, changes nothing.
    fake.ready.push_back({coins, someSamples()});
    fake.ready.push_back({fake.names.size() + 4, someSamples()});
    fake.ready.push_back({coins, someSamples()});
    session.frame();
    EXPECT_TRUE(audio.clipMade("coins"));
    EXPECT_FALSE(frameUntil(session, [&] { return audio.clipMade("diceRoll"); }))
        << "the game waits for its helper";

    // Once it has failed, the work queue makes what it was asked and had not delivered.
    fake.fails = true;
    EXPECT_TRUE(frameUntil(session, [&] { return audio.clipMade("diceRoll"); }));
}

TEST_F(ClipHelperTest, AHelperThatRefusesToStartLeavesTheClipsToTheQueue) {
    FakeClipHelper fake;
    fake.refuses = true;
    GameSession session;
    session.setClipHelper(fake.helper());
    ASSERT_EQ(session.start(options, err), 0) << err.str();
    session.frame();
    session.runtime().audio().play("coins", false, "test", true);
    EXPECT_TRUE(frameUntil(session, [&] { return session.runtime().audio().clipMade("coins"); }));
    EXPECT_TRUE(fake.requested.empty());
}

}  // namespace
}  // namespace selva::app
