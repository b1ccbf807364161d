// The main menu, the about page and the bilingual layouts, headless on the real scenes.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Log.h"
#include "tests/shell/ScreensFixture.h"

namespace selva::shell::test {
namespace {

using Level = platform::Log::Level;

// These tests run whole games on a settings store kept in memory. Clicks and keys lead from screen
// to screen, and the checks read label texts, picture names, the focus and the log of played
// clips. The store is declared before the game and outlives it, so a second game on the same store
// stands for a restart. Here the inner scope ends the game, and the folder's path is copied out
// first so that it can still be looked up afterwards.
TEST(MenuScreens, AGameLeavesNoScenesFolderBehind) {
    namespace fs = std::filesystem;
    platform::MemorySettings store;
    fs::path folder;
    {
        Game game(store, "en");
        ASSERT_TRUE(game.toMenu());
        folder = game.scratch();
        // Proves that the folder was really in use, so that its absence below means it was
        // removed.
        EXPECT_TRUE(fs::exists(folder / "MainMenu.json"));
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(MenuScreens, EveryButtonLeadsToItsScreenWithAClickAndBack) {
    struct Case {
        const char* button;
        const char* screen;
        const char* back;  // the way back to the menu; empty: the table's own back control
    };
    const Case cases[] = {
        {"AboutButton", "About", "BackButton"},
        {"StoreButton", "Store", "BackButton"},
        {"PlayButton", "Gameplay", ""},
    };
    platform::MemorySettings store;
    Game game(store, "en");
    ASSERT_TRUE(game.toMenu());
    for (const Case& c : cases) {
        // Emptied before each click, so the comparison below sees the sound of that click alone:
        // exactly one buttonClick.
        game.rt.audio().clearPlays();
        game.click(c.button);
        ASSERT_TRUE(game.runUntilScreen(c.screen, 0.2)) << c.button;
        EXPECT_EQ(game.clipsPlayed(), std::vector<std::string>{"buttonClick"}) << c.button;
        game.rt.audio().clearPlays();
        // An empty string ends at its first character, so the table takes the other branch and the
        // menu is loaded directly.
        if (*c.back) {
            game.click(c.back);
            EXPECT_EQ(game.clipsPlayed(), std::vector<std::string>{"buttonClick"}) << c.screen;
        } else {
            game.rt.loadScreen("MainMenu");
        }
        ASSERT_TRUE(game.runUntilScreen("MainMenu", 0.2)) << c.screen;
    }
    EXPECT_EQ(game.logCount(Level::Error, ""), 0);
}

TEST(MenuScreens, BannerShowsOnTheMenuAndAboutOnly) {
    platform::MemorySettings store;
    Game game(store, "en");
    ASSERT_TRUE(game.toMenu());
    EXPECT_TRUE(game.gameManager().isBannerVisible());
    game.click("PlayButton");
    ASSERT_TRUE(game.runUntilScreen("Gameplay", 0.2));
    EXPECT_FALSE(game.gameManager().isBannerVisible());
    game.rt.loadScreen("MainMenu");
    // Back on the menu the banner has to show again before About is opened, since that page keeps
    // whatever state it finds.
    ASSERT_TRUE(game.runUntilScreen("MainMenu", 0.2));
    EXPECT_TRUE(game.gameManager().isBannerVisible());

    game.click("AboutButton");  // the about page leaves it as it is
    ASSERT_TRUE(game.runUntilScreen("About", 0.2));
    EXPECT_TRUE(game.gameManager().isBannerVisible());
    game.click("BackButton");
    ASSERT_TRUE(game.runUntilScreen("MainMenu", 0.2));
    game.click("StoreButton");
    ASSERT_TRUE(game.runUntilScreen("Store", 0.2));
    EXPECT_FALSE(game.gameManager().isBannerVisible());
}

// PLAY holds the focus as the menu opens, whether the player came by mouse or by keyboard, and
// is the first stop of Tab; Return then plays.
TEST(MenuScreens, PlayIsFocusedFirstAndReturnPlays) {
    for (bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "by keyboard" : "by mouse");
        platform::MemorySettings store;
        Game game(store, "en");
        ASSERT_TRUE(game.toMenu());
        if (byKeyboard) {  // back to the menu from the about page with Escape
            game.click("AboutButton");
            ASSERT_TRUE(game.runUntilScreen("About", 0.2));
            // This goes straight to the runtime and not through the backend's queue.
            game.rt.handleEvent({platform::InputKind::KeyDown, 0, 0, "Escape"});
            ASSERT_TRUE(game.runUntilScreen("MainMenu", 0.2));
            game.frames(1);
        }
        ASSERT_NE(game.rt.focused(), nullptr) << "nothing has the focus";
        EXPECT_EQ(game.rt.focused()->name(), "PlayButton");
        // Tab moves on from PLAY and Shift+Tab returns to it, with a frame after each key.
        for (const char* k : {"Tab", "Shift+Tab"}) {
            game.rt.handleEvent({platform::InputKind::KeyDown, 0, 0, k});
            game.frames(1);
        }
        ASSERT_NE(game.rt.focused(), nullptr);
        EXPECT_EQ(game.rt.focused()->name(), "PlayButton") << "Tab and back lead to PLAY";
        game.rt.handleEvent({platform::InputKind::KeyDown, 0, 0, "Return"});
        EXPECT_TRUE(game.runUntilScreen("Gameplay", 0.2));
    }
}

TEST(MenuScreens, MenuShowsTheEnginesCreditAfterTheTable) {
    platform::MemorySettings store;
    Game game(store, "en");
    ASSERT_TRUE(game.toMenu());
    game.click("PlayButton");
    ASSERT_TRUE(game.runUntilScreen("Gameplay", 0.2));
    // A spin has to start, with 0 as its result, so that the menu returns to an engine that has
    // been played.
    ASSERT_EQ(game.gameManager().slot().play(), 0);
    game.rt.loadScreen("MainMenu");
    ASSERT_TRUE(game.runUntilScreen("MainMenu", 0.2));
    // The expected text is read from the engine at this moment, because a fixed number would
    // depend on how the spin went.
    EXPECT_EQ(game.text("CreditPanel/CreditPlate"),
              std::to_string(game.gameManager().slot().getCredit()));
}

TEST(MenuScreens, SoundSwitchIsStoredShownAndSurvivesARestart) {
    platform::MemorySettings store;
    {
        Game game(store, "en");
        ASSERT_TRUE(game.toMenu());
        // The pointer stays in use after the click, as the switch changes the picture of the same
        // Image.
        auto* icon = game.rt.find("SoundButton/Icon")->get<platform::Image>();
        EXPECT_EQ(icon->picture.name, "menu_sound_on");
        game.rt.audio().clearPlays();
        game.click("SoundButton");
        // The stored value is a mute flag: 1 means the sound is off, 0 that it is on.
        EXPECT_EQ(store.get("sound"), 1);
        EXPECT_EQ(icon->picture.name, "menu_sound_off");
        EXPECT_TRUE(game.clipsPlayed().empty());  // switching off is silent
    }
    // The first game ended with its scope, so this one can know of the switch only from the store.
    Game again(store, "en");
    ASSERT_TRUE(again.toMenu());
    auto* icon = again.rt.find("SoundButton/Icon")->get<platform::Image>();
    EXPECT_EQ(icon->picture.name, "menu_sound_off");
    again.rt.audio().clearPlays();
    again.click("StoreButton");  // still muted after the restart
    EXPECT_TRUE(again.clipsPlayed().empty());
    again.click("BackButton");
    ASSERT_TRUE(again.runUntilScreen("MainMenu", 0.2));
    again.click("SoundButton");
    EXPECT_EQ(store.get("sound"), 0);
    EXPECT_EQ(again.rt.find("SoundButton/Icon")->get<platform::Image>()->picture.name,
              "menu_sound_on");
    // Three clicks were made since the plays were cleared. Store and Back were muted, so the one
    // sound is that of the switch turning the sound on again.
    EXPECT_EQ(again.clipsPlayed(), std::vector<std::string>{"buttonClick"});
}

TEST(MenuScreens, AboutShowsTheVersionInTheDeviceLanguage) {
    // SELVA_VERSION is a string literal that the compiler joins to the word before it, so the
    // expected text follows the version being built.
    for (const auto& [language, version, body] :
         {std::tuple{"en", "Version " SELVA_VERSION, "temple lost in the jungle"},
          std::tuple{"pt", "Versão " SELVA_VERSION, "templo perdido na selva"}}) {
        platform::MemorySettings store;
        Game game(store, language);
        ASSERT_TRUE(game.toMenu());
        game.click("AboutButton");
        ASSERT_TRUE(game.runUntilScreen("About", 0.2));
        game.frames(1);
        EXPECT_EQ(game.text("Panel/VersionPlate"), version);
        EXPECT_NE(game.text("Panel/Body").find(body), std::string::npos) << language;
    }
}

// Every label of every screen shows one language once its screen has started.
void expectNoBilingualLabel(const platform::Object& o, const std::string& screen) {
    // An object without a label is passed over, but its children are still visited.
    if (auto* label = o.get<platform::Label>()) {
        EXPECT_EQ(label->text.find('|'), std::string::npos)
            << screen << ": " << o.name() << ": " << label->text;
    }
    // Goes down through the whole tree below the given root; the screen's name is handed on only
    // for the failure message.
    for (std::size_t i = 0; i < o.childCount(); ++i)
        expectNoBilingualLabel(*o.child(i), screen);
}

TEST(MenuScreens, EveryLayoutTextIsCutToTheDeviceLanguage) {
    struct Case {
        const char* language;
        const char* playCaption;
    };
    for (const Case& c : {Case{"en", "PLAY"}, Case{"pt", "JOGAR"}}) {
        platform::MemorySettings store;
        Game game(store, c.language);
        ASSERT_TRUE(game.toMenu());
        game.frames(1);
        EXPECT_EQ(game.text("PlayButton/Text"), c.playCaption);
        for (const char* screen : {"MainMenu", "About", "Store", "Prize List"}) {
            game.rt.loadScreen(screen);
            // The second condition accepts a screen that is already showing.
            ASSERT_TRUE(game.runUntilScreen(screen, 0.2) || game.rt.screenName() == screen)
                << screen;
            game.frames(1);
            // One list of roots serves all four screens. find() gives null for a root that a
            // screen lacks, and that root is skipped.
            for (const char* root : {"Background", "Title", "Hint", "Panel", "CreditPanel",
                                     "PlayButton", "AboutButton", "StoreButton", "MoreGamesButton",
                                     "FollowUsButton", "BackButton", "Cards", "Rules"})
                if (platform::Object* o = game.rt.find(root)) expectNoBilingualLabel(*o, screen);
        }
    }
}

}  // namespace
}  // namespace selva::shell::test

namespace selva::shell::test {
namespace {

// While the game cannot be saved, every screen says so, in the device's language, and the
// notice goes once a save succeeds.
TEST(MenuScreens, EveryScreenShowsThatTheGameCannotBeSaved) {
    // Each screen gets a new store and game, so a failed save on one cannot show up on the next.
    for (const char* screen :
         {"MainMenu", "Settings", "Store", "Prize List", "About", "How To Play"}) {
        platform::MemorySettings store;
        Game game(store, "pt");
        ASSERT_TRUE(game.toMenu());
        game.rt.loadScreen(screen);
        game.frames(2);
        ASSERT_EQ(game.rt.screenName(), screen);
        // The SaveNotice object is there from the start, but its Panel exists only while saves
        // fail. That is why the two are checked apart.
        ASSERT_NE(game.rt.find("SaveNotice"), nullptr) << screen << " has no save notice";
        EXPECT_EQ(game.rt.find("SaveNotice/Panel"), nullptr)
            << screen << ": shown while saves work";

        store.failWrites("database or disk is full");
        // Saving directly brings the failure about at once; -1 is the result of a save that did
        // not work.
        ASSERT_EQ(game.gameManager().slot().saveGame(), -1);
        game.frames(1);
        ASSERT_NE(game.rt.find("SaveNotice/Panel"), nullptr) << screen;
        EXPECT_EQ(game.text("SaveNotice/Panel/Text"),
                  "O jogo não pode ser salvo: o disco está cheio.\nEle continua assim que puder "
                  "ser salvo.")
            << screen;

        store.failWrites("");
        // Nothing saves here by hand. The game manager tries again by itself, and the extra 0.1
        // takes the clock past its retry time.
        game.seconds(core::GameManager::kSaveRetrySeconds + 0.1);
        EXPECT_FALSE(game.gameManager().savesFailing()) << screen;
        EXPECT_EQ(game.rt.find("SaveNotice/Panel"), nullptr) << screen;
    }
}

}  // namespace
}  // namespace selva::shell::test
