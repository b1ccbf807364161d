// The settings screen and the menu's mute: reached from the menu, each control changes its
// preference and what the player hears or sees, and everything is kept for the next run apart
// from the saved game's keys. Escape is "back" on every screen that has a back control.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "tests/shell/ScreensFixture.h"

namespace selva::shell::test {
namespace {

// Keeps two separate stores, one for the saved game's keys and one for preferences. Both outlive a
// single Game, so a second Game built on them stands for the next run.
class SettingsScreenTest : public ::testing::Test {
protected:
    // Opens the settings with a pointer click, so no control has the focus at first. The checks
    // are EXPECTs because ASSERT can't be used in a function that returns a value. The returned
    // game borrows both stores and must not outlive the fixture.
    std::unique_ptr<Game> start(const std::string& language = "en") {
        auto game = std::make_unique<Game>(settings, language, true, &preferences);
        EXPECT_TRUE(game->toMenu());
        game->click("SettingsButton");
        EXPECT_TRUE(game->runUntilScreen("Settings", 0.2));
        return game;
    }
    // Sends only the key press and runs one frame, so its effect can be checked as soon as this
    // returns.
    static void key(Game& game, const std::string& name) {
        game.rt.handleEvent({platform::InputKind::KeyDown, 0, 0, name});
        game.frames(1);
    }
    platform::MemorySettings settings;
    platform::MemoryPreferenceStore preferences;
};

TEST_F(SettingsScreenTest, EachControlChangesItsPreferenceAndShowsIt) {
    auto game = start();
    platform::Runtime& rt = game->rt;
    // The steps build on each other and their order matters: music goes off and later on again,
    // the volume goes from 100 to 90 and back, while effects and fullscreen are switched once and
    // stay that way.
    const struct {
        const char* button;
        const char* label;
        const char* shown;
        std::function<bool(const platform::Preferences&)> holds;
    } steps[] = {
        {"Panel/MusicButton", "Panel/MusicButton/MusicValue", "Off",
         [](auto& p) { return !p.music; }},
        {"Panel/EffectsButton", "Panel/EffectsButton/EffectsValue", "Off",
         [](auto& p) { return !p.effects; }},
        {"Panel/VolumeDownButton", "Panel/VolumeValue", "90 %",
         [](auto& p) { return p.volume == 90; }},
        {"Panel/FullscreenButton", "Panel/FullscreenButton/FullscreenValue", "On",
         [](auto& p) { return p.fullscreen; }},
        {"Panel/MusicButton", "Panel/MusicButton/MusicValue", "On",
         [](auto& p) { return p.music; }},
        {"Panel/VolumeUpButton", "Panel/VolumeValue", "100 %",
         [](auto& p) { return p.volume == 100; }},
    };
    EXPECT_EQ(game->text("Panel/MusicButton/MusicValue"), "On");
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        game->click(s.button);
        EXPECT_EQ(game->text(s.label), s.shown);
        // Each click is checked three ways: the text on screen, the live preference and what the
        // store would give back.
        EXPECT_TRUE(s.holds(rt.preferences()));
        EXPECT_EQ(platform::preferencesFrom(preferences.values), rt.preferences())
            << "stored at once";
    }
    // Effects were left off by the second step, so their gain is 0. Music is on again at 100 %, so
    // its gain is 1.
    EXPECT_FLOAT_EQ(rt.audio().gain(platform::AudioGroup::Effects), 0.0f);
    EXPECT_FLOAT_EQ(rt.audio().gain(platform::AudioGroup::Music), 1.0f);
    EXPECT_EQ(settings.size(), 0u) << "preferences must not land among the saved game's keys";
}

TEST_F(SettingsScreenTest, TheVolumeStaysBetweenNothingAndFull) {
    auto game = start();
    // Ten clicks of 10 % each go from 100 to 0; the last two must change nothing.
    for (int i = 0; i < 12; ++i)
        game->click("Panel/VolumeDownButton");
    EXPECT_EQ(game->text("Panel/VolumeValue"), "0 %");
    EXPECT_FLOAT_EQ(game->rt.audio().gain(platform::AudioGroup::Music), 0.0f);
    game->click("Panel/VolumeUpButton");
    // One step up from nothing is 10 %, which is a gain of 0.1. Had the extra clicks below 0 been
    // counted, this would still be silent.
    EXPECT_FLOAT_EQ(game->rt.audio().gain(platform::AudioGroup::Effects), 0.1f);
    // Nine clicks reach 100 from 10, and three more press against the upper limit.
    for (int i = 0; i < 12; ++i)
        game->click("Panel/VolumeUpButton");
    EXPECT_EQ(game->rt.preferences().volume, 100);
}

TEST_F(SettingsScreenTest, TheChosenLanguageWinsOverTheSystemsAndStaysForTheNextRun) {
    // No --lang, and a system in English.
    struct SystemLanguage {
        // The destructor removes the variable even when an ASSERT leaves the test early, so later
        // tests don't run with it.
        SystemLanguage() { ::setenv("LC_ALL", "en_GB.UTF-8", 1); }
        ~SystemLanguage() { ::unsetenv("LC_ALL"); }
    } english;
    auto game = start("en");
    // Takes back the override that the Game constructor set. Otherwise it would win over both the
    // system's language and the player's choice.
    game->rt.device().overrideLanguage(std::nullopt);
    EXPECT_EQ(game->text("Panel/LanguageButton/LanguageValue"), "System");
    // The button steps from System to English and then to Português.
    game->click("Panel/LanguageButton");
    EXPECT_EQ(game->text("Panel/LanguageButton/LanguageValue"), "English");
    game->click("Panel/LanguageButton");
    // Gives the screen a frame to be rebuilt, since its texts are read again below.
    game->frames(1);
    EXPECT_EQ(game->rt.screenName(), "Settings");
    EXPECT_EQ(game->text("Panel/Title"), "Configurações")
        << "the screen is shown again in Portuguese";
    EXPECT_EQ(game->text("Panel/LanguageButton/LanguageValue"), "Português");
    EXPECT_EQ(game->text("Panel/MusicButton/MusicValue"), "Ligado");
    game->click("BackButton");
    ASSERT_TRUE(game->runUntilScreen("MainMenu", 0.5));
    ASSERT_NE(game->rt.find("AdBanner"), nullptr);
    EXPECT_EQ(game->rt.find("AdBanner")->get<platform::Label>()->text,
              "Selva Slots - o templo da selva espera por você!")
        << "the banner follows the switch at once";
    // Ends the first run, so the next one can know the choice only from the stores.
    game.reset();

    Game again(settings, "en", true, &preferences);
    again.rt.device().overrideLanguage(std::nullopt);
    ASSERT_TRUE(again.toMenu());
    EXPECT_EQ(again.text("PlayButton/Text"), "JOGAR") << "the choice is kept for the next run";
    // The override beats the stored Portuguese, as the English title of the newly opened screen
    // shows.
    again.rt.device().overrideLanguage("en");  // --lang en wins for its run
    again.click("SettingsButton");
    ASSERT_TRUE(again.runUntilScreen("Settings", 0.2));
    EXPECT_EQ(again.text("Panel/Title"), "Settings");
}

TEST_F(SettingsScreenTest, TheMenusSwitchMutesEverySoundAndIsKept) {
    {
        Game game(settings, "en", true, &preferences);
        ASSERT_TRUE(game.toMenu());
        game.click("SoundButton");
        // Forgets sounds from before the mute, the click's own included, so the loop below looks
        // only at what the three calls start.
        game.rt.audio().clearPlays();
        EXPECT_TRUE(game.rt.preferences().mute);
        // In the saved game's keys 1 means muted. The switch writes this key as well as the mute
        // preference, and both have to agree.
        EXPECT_EQ(settings.get("sound"), 1);
        // What "sound" alone left audible: prize jingles, coin counting and bonus music.
        game.gameManager().PlayBonus1BG();
        game.gameManager().startCoinSound();
        game.gameManager().playPrizeSound(2);
        // A muted sound may still be started and recorded; what counts is that its gain is 0.
        for (const auto& play : game.rt.audio().plays())
            EXPECT_EQ(play.gain, 0.0f) << play.clip;
    }
    // The first game ended with its block, so the icon and the audio levels here come from what
    // was stored.
    Game again(settings, "en", true, &preferences);
    ASSERT_TRUE(again.toMenu());
    EXPECT_EQ(again.rt.find("SoundButton/Icon")->get<platform::Image>()->picture.name,
              "menu_sound_off");
    EXPECT_TRUE(again.rt.audio().levels().mute);
    // The same button switches back, and the key returns to 0 at once.
    again.click("SoundButton");
    EXPECT_FALSE(again.rt.audio().levels().mute);
    EXPECT_EQ(settings.get("sound"), 0);
}

TEST_F(SettingsScreenTest, EscapeIsBackOnEveryScreenWithABackControl) {
    Game game(settings, "en", true, &preferences);
    ASSERT_TRUE(game.toMenu());
    // Pairs each menu button with the name of the screen it opens. Every round ends in the menu,
    // where the next button is found.
    const std::pair<const char*, const char*> screens[] = {
        {"AboutButton", "About"}, {"StoreButton", "Store"}, {"SettingsButton", "Settings"}};
    for (const auto& [button, screen] : screens) {
        game.click(button);
        ASSERT_TRUE(game.runUntilScreen(screen, 0.2));
        key(game, "Escape");
        EXPECT_TRUE(game.runUntilScreen("MainMenu", 0.2)) << "Escape on " << screen;
    }
    key(game, "Escape");
    game.frames(2);
    EXPECT_EQ(game.rt.screenName(), "MainMenu") << "the menu has no back control";
    game.rt.loadScreen("Prize List");
    ASSERT_TRUE(game.runUntilScreen("Prize List", 0.2));
    key(game, "Escape");
    EXPECT_TRUE(game.runUntilScreen("Gameplay", 0.2)) << "the prize list goes back to the table";
}

// A screen opened with the keyboard starts with its first control focused, so Return works at
// once; opened with the pointer it shows no focus.
TEST_F(SettingsScreenTest, AScreenOpenedFromTheKeyboardStartsFocused) {
    struct Case {
        const char* button;
        const char* screen;
        const char* first;  // the control focused as the screen opens
    };
    const Case cases[] = {
        {"AboutButton", "About", "BackButton"},
        {"StoreButton", "Store", "DailyRewardButton"},
        {"SettingsButton", "Settings", "MusicButton"},
    };
    Game game(settings, "en", true, &preferences);
    ASSERT_TRUE(game.toMenu());
    // Nothing may be focused, so the null case becomes "none", a name that matches no control in
    // the cases.
    auto focused = [&game] {
        platform::Object* o = game.rt.focused();
        return o ? o->name() : std::string("none");
    };
    for (const Case& c : cases) {
        // Tabs until the button has the focus. The limit of 20 keeps a button that can't be
        // reached from looping forever, and the ASSERT after it reports that case.
        for (int i = 0; i < 20 && focused() != c.button; ++i)
            key(game, "Tab");
        ASSERT_EQ(focused(), c.button);
        key(game, "Return");
        ASSERT_TRUE(game.runUntilScreen(c.screen, 0.2)) << c.button;
        EXPECT_EQ(focused(), c.first) << c.screen;
        // Leaves by pointer on purpose: unlike the other screens, the menu must focus PLAY even
        // then.
        game.click("BackButton");
        ASSERT_TRUE(game.runUntilScreen("MainMenu", 0.2)) << c.screen;
        EXPECT_EQ(focused(), "PlayButton") << "the menu, however it opens, focuses PLAY";
    }
    // The last input was the pointer click on BackButton, so a key press makes the keyboard the
    // latest input before the list opens.
    key(game, "Tab");
    game.rt.loadScreen("Prize List");
    ASSERT_TRUE(game.runUntilScreen("Prize List", 0.2));
    key(game, "Return");
    EXPECT_TRUE(game.runUntilScreen("Gameplay", 0.2)) << "Return closes the prize list";
}

// Covers both ways to move (Tab and Down) and both ways to press (Return and Space). Music and
// effects start switched on, so one press each turns them off.
TEST_F(SettingsScreenTest, TheKeyboardAloneReachesAndChangesASetting) {
    auto game = start();
    key(*game, "Tab");  // Music, the first control
    key(*game, "Return");
    EXPECT_FALSE(game->rt.preferences().music);
    key(*game, "Down");
    key(*game, "Space");
    EXPECT_FALSE(game->rt.preferences().effects);
}

}  // namespace
}  // namespace selva::shell::test
