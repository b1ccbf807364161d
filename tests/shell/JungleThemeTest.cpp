// The menu's jungle theme: a music that loops on the screens around the table, gives way to
// every bonus's music and comes back after it, under the music switch.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Settings.h"
#include "tests/shell/ScreensFixture.h"

namespace selva::shell::test {
namespace {

// The tests watch the theme in two ways: the AudioSource tells whether it sounds now, and the log
// of plays tells how often it was started. Both are needed, because a theme that was restarted
// also reports that it is playing. Bonus music is started and stopped through the GameManager,
// with a frame run after each call before the theme is checked.
class JungleTheme : public ::testing::Test {
protected:
    // The lookup is not checked for null, so call it only after toMenu() has succeeded.
    platform::AudioSource& theme() {
        return *game.rt.find("m/Theme")->get<platform::AudioSource>();
    }
    int themeStarts() {
        int n = 0;
        // The comparison adds 1 for a matching record, so stopped plays count as well.
        for (const auto& play : game.rt.audio().plays())
            n += play.clip == "jungleTheme";
        return n;
    }
    // Declared before the game, which is built on it, and so destroyed after it.
    platform::MemorySettings settings;
    Game game{settings, "en"};
};

TEST_F(JungleTheme, LoopsOnTheMenuAsMusicAndGivesWayToEachBonusMusic) {
    ASSERT_TRUE(game.toMenu());
    game.frames(1);
    ASSERT_TRUE(theme().isPlaying());
    EXPECT_EQ(themeStarts(), 1);
    const platform::PlayRecord& start =
        *std::find_if(game.rt.audio().plays().begin(), game.rt.audio().plays().end(),
                      [](const auto& p) { return p.clip == "jungleTheme"; });
    EXPECT_TRUE(start.loop);
    EXPECT_EQ(start.group, platform::AudioGroup::Music);

    for (auto play :
         {&GameManager::PlayBonus1BG, &GameManager::PlayBonus4BG, &GameManager::PlayBonus6BG}) {
        (game.gameManager().*play)();
        game.frames(1);
        EXPECT_FALSE(theme().isPlaying()) << "the theme must not play over a bonus music";
        // The newest record is the bonus's own music, as the theme is silent here.
        EXPECT_EQ(game.rt.audio().plays().back().group, platform::AudioGroup::Music);
        game.gameManager().StopBonusSound();
        game.frames(1);
        EXPECT_TRUE(theme().isPlaying()) << "the theme comes back after the bonus";
    }
    // One start on the menu and one after each of the three bonuses.
    EXPECT_EQ(themeStarts(), 4);
}

TEST_F(JungleTheme, FollowsTheMusicSwitch) {
    ASSERT_TRUE(game.toMenu());
    game.rt.audio().setLevels({.music = false});
    game.gameManager().PlayBonus2BG();
    game.frames(1);
    game.gameManager().StopBonusSound();
    game.frames(1);
    const platform::PlayRecord& last = game.rt.audio().plays().back();
    EXPECT_EQ(last.clip, "jungleTheme");
    // With the music off the theme is still started, but at gain 0.
    EXPECT_EQ(last.gain, 0.0f);
}

// Settings too, where a volume change must be heard.
TEST_F(JungleTheme, KeepsPlayingFromTheMenuToTheOtherScreens) {
    ASSERT_TRUE(game.toMenu());
    for (const char* button : {"AboutButton", "SettingsButton"}) {
        SCOPED_TRACE(button);
        // On the first pass the menu is already open, so loading it again must not restart the
        // theme either.
        game.rt.loadScreen("MainMenu");
        ASSERT_TRUE(game.runUntilScreen("MainMenu"));
        game.frames(1);
        game.click(button);
        // Comparing with a std::string compares the characters; two plain char pointers would
        // compare addresses.
        ASSERT_TRUE(
            game.runUntilScreen(button == std::string("AboutButton") ? "About" : "Settings"));
        game.frames(2);
        EXPECT_TRUE(theme().isPlaying());
        EXPECT_EQ(themeStarts(), 1) << "changing screens must not restart the theme";
    }
}

}  // namespace
}  // namespace selva::shell::test
