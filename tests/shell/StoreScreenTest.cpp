// The store: daily reward and countdown, rewarded video, credit grants, and what is saved.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameManager.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "shell/StoreScreen.h"
#include "tests/shell/ScreensFixture.h"

namespace selva::shell::test {
namespace {

using Level = platform::Log::Level;
// Opens the store on a saved game and works it by clicks and passing time. StoreTest keeps the
// settings apart from the Game built on them, so a second Game on the same store plays the part of
// a restart. openStore saves a credit of 10000 and a last collection time, goes through the menu
// to the store and clears the recorded sounds. The credit is then read in three places: the engine
// through credit(), the plate through credits() and the saved PCREDIT. After a grant the plate
// lags behind the engine while it counts up.
constexpr const char* kPlate = "DailyRewardButton/Text";

// Builds the Portuguese waiting text, so a test that compares with it must open the store in "pt".
std::string countdown(const std::string& wait) {
    return "AGUARDE " + wait + "\nPARA MAIS CRÉDITOS";
}

class StoreTest : public ::testing::Test {
protected:
    // A saved game whose daily reward was collected `ago` seconds before the store opens.
    void openStore(int64_t ago, const std::string& language = "en") {
        store.setInt("PFLAGS", 1);
        store.setInt("PCREDIT", 10000);
        // The age decides what the store offers: 43200 seconds, twelve hours, makes the reward due
        // at once, while 100 leaves 43100 seconds to wait, shown as 11h58m20s.
        store.setInt("PLASTDAILY", int32_t(Game::kEpoch - ago));
        game = std::make_unique<Game>(store, language);
        ASSERT_TRUE(game->toMenu());
        game->click("StoreButton");
        ASSERT_TRUE(game->runUntilScreen("Store", 0.2));
        // Drops what was played on the way here, so that a test can compare the whole list of
        // clips with what the store itself played.
        game->rt.audio().clearPlays();
    }
    uint32_t credit() { return game->gameManager().slot().getCredit(); }
    std::string credits() { return game->text("CreditPanel/CreditPlate"); }

    // Declared before the game so that it is destroyed after it, since the game works on this
    // store.
    platform::MemorySettings store;
    std::unique_ptr<Game> game;
};

TEST(StoreTexts, SetToStringWritesSecondsMinutesAndHours) {
    // The cases sit on both sides of each change of unit. Parts are not padded, and smaller units
    // stay when they are zero: 3600 gives "1h0m0s", and 43145 is 11 hours (39600), 59 minutes
    // (3540) and 5 seconds.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0segs"},     {45, "45segs"},   {59, "59segs"},      {60, "1m0s"},       {307, "5m7s"},
        {3599, "59m59s"}, {3600, "1h0m0s"}, {43145, "11h59m5s"}, {43200, "12h0m0s"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(StoreScreen::setToString(seconds), text) << seconds;
}

TEST_F(StoreTest, DueRewardIsOfferedPaidOnceThenCountsDownEverySecond) {
    openStore(43200, "pt");
    EXPECT_EQ(game->text(kPlate), "RESGATAR 2000\nCRÉDITOS AGORA");
    game->click("DailyRewardButton");
    // The engine holds the new credit as soon as the click is handled, before the plate has
    // counted up to it.
    EXPECT_EQ(credit(), 12000u);
    EXPECT_EQ(game->clipsPlayed(), (std::vector<std::string>{"dailyRewardCollectClip", "coins"}));
    game->seconds(0.6);  // the plate counts up to it
    EXPECT_EQ(credits(), "12000");
    EXPECT_EQ(store.get("PCREDIT"), 12000);
    EXPECT_EQ(game->text(kPlate), countdown("12h0m0s"));
    // The countdown falls by whole seconds: 0.6 s after the payment the full twelve hours still
    // show, and at 1.6 s one second has gone.
    game->seconds(1.0);
    EXPECT_EQ(game->text(kPlate), countdown("11h59m59s"));

    game->rt.audio().clearPlays();
    game->click("DailyRewardButton");  // not due: nothing, not even a sound
    EXPECT_EQ(credit(), 12000u);
    EXPECT_TRUE(game->clipsPlayed().empty());
}

TEST_F(StoreTest, CountdownTicksEachSecondAndTurnsIntoTheOfferAtZero) {
    openStore(43200 - 3, "pt");
    // The store opened during the first frame after the click; its first text came at once.
    const std::string first = game->text(kPlate);
    // Either text is right, depending on whether a second boundary was crossed during the frames
    // that openStore runs.
    EXPECT_TRUE(first == countdown("3segs") || first == countdown("2segs")) << first;
    std::vector<std::string> seen{first};
    // Looking after each frame and keeping only changes records the sequence of texts without
    // missing one that lasts a single frame.
    for (int i = 0; i < 6 * 60; ++i) {
        game->frames(1);
        if (game->text(kPlate) != seen.back()) seen.push_back(game->text(kPlate));
    }
    EXPECT_EQ(seen.back(), "RESGATAR 2000\nCRÉDITOS AGORA");
    ASSERT_GE(seen.size(), 3u);
    // The offer must follow directly on "1segs", so "0segs" is not shown. The size check before it
    // keeps this index in range.
    EXPECT_EQ(seen[seen.size() - 2], countdown("1segs"));
    // The offer stays once shown: the sequence has ended.
    game->seconds(2.0);
    EXPECT_EQ(game->text(kPlate), "RESGATAR 2000\nCRÉDITOS AGORA");
}

TEST_F(StoreTest, RewardPressedEarlyDoesNothing) {
    openStore(100, "pt");
    EXPECT_EQ(game->text(kPlate), countdown("11h58m20s"));
    game->click("DailyRewardButton");
    EXPECT_EQ(credit(), 10000u);
    EXPECT_TRUE(game->clipsPlayed().empty());
}

TEST_F(StoreTest, FinishedVideoPaysTenThousandOnceAndSavesIt) {
    // Collected just now, so the daily reward is not due and cannot add to the credit this test
    // counts.
    openStore(0);
    game->click("VideoButton");
    ASSERT_NE(game->rt.find("AdRewarded"), nullptr);
    game->click("VideoButton");  // the overlay covers the store: no second video
    game->seconds(platform::LocalAds::kRewardedSeconds + 0.5);
    EXPECT_EQ(game->rt.find("AdRewarded"), nullptr);
    // One payment of 10000 on top of the saved 10000; a second video started by the extra click
    // would make it 30000.
    EXPECT_EQ(credit(), 20000u);
    EXPECT_EQ(credits(), "20000");
    EXPECT_EQ(store.get("PCREDIT"), 20000);
    EXPECT_EQ(game->logCount(Level::Info, "The ad was successfully shown."), 1);
}

TEST_F(StoreTest, SkippedOrFailedVideoPaysNothingAndIsLogged) {
    openStore(0);
    game->click("VideoButton");
    game->seconds(1.0);
    game->click("AdSkip");
    // Time runs on after the skip, so a payment that came late would still show in the credit
    // checked below.
    game->seconds(6.0);
    EXPECT_EQ(game->logCount(Level::Info, "The ad was skipped before reaching the end."), 1);

    game->localAds->failNextRewarded();
    game->click("VideoButton");
    // The failure is already logged when the click returns; the test lets no further time pass
    // first.
    EXPECT_EQ(game->logCount(Level::Error, "The ad failed to be shown."), 1);
    EXPECT_EQ(credit(), 10000u);
    EXPECT_EQ(credits(), "10000");
    EXPECT_EQ(game->logCount(Level::Info, "successfully"), 0);
}

TEST_F(StoreTest, VideoFinishingAfterTheStoreWasLeftStillPays) {
    openStore(0);
    game->click("VideoButton");
    // The menu is loaded directly because the overlay covers the store's own buttons. The payment
    // therefore has to reach the engine after the store screen has gone.
    game->rt.loadScreen("MainMenu");
    ASSERT_TRUE(game->runUntilScreen("MainMenu", 0.2));
    game->seconds(platform::LocalAds::kRewardedSeconds + 0.5);
    EXPECT_EQ(credit(), 20000u);
    EXPECT_EQ(store.get("PCREDIT"), 20000);
}

TEST_F(StoreTest, EachGrantPaysItsAmountAndSurvivesARestart) {
    openStore(0);
    const std::pair<const char*, uint32_t> grants[] = {
        {"Grant1Button", 50000},  {"Grant2Button", 100000}, {"Grant3Button", 150000},
        {"Grant4Button", 300000}, {"Grant5Button", 500000},
    };
    uint32_t expected = 10000;
    for (const auto& [button, amount] : grants) {
        EXPECT_EQ(game->text(std::string(button) + "/Free"), "FREE") << "a pack says it is free";
        game->rt.audio().clearPlays();
        game->click(button);
        expected += amount;
        EXPECT_EQ(credit(), expected) << button;
        // The grant is heard and seen arriving: the plate counts up to it with the coin sound.
        const std::vector<std::string> heard = game->clipsPlayed();
        EXPECT_NE(std::find(heard.begin(), heard.end(), "coins"), heard.end()) << button;
        // Starts with the plate's value right after the click and adds one per frame until the
        // target or 60 frames. More than ten values, none smaller than the one before, mean that
        // it counted up instead of jumping.
        std::vector<uint32_t> shown{uint32_t(std::stoul(credits()))};
        for (int i = 0; i < 60 && credits() != std::to_string(expected); ++i) {
            game->frames(1);
            shown.push_back(uint32_t(std::stoul(credits())));
        }
        EXPECT_GT(shown.size(), 10u) << button << " jumped instead of counting";
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << button;
        EXPECT_EQ(credits(), std::to_string(expected)) << button;
    }
    // The first game is gone before the second opens the same store, so what it finds is what the
    // grants saved: 10000 plus 1100000, which is 1110000.
    game.reset();  // quit without a spin
    Game again(store, "en");
    ASSERT_TRUE(again.toMenu());
    EXPECT_EQ(again.gameManager().slot().getCredit(), expected);
    EXPECT_EQ(again.text("CreditPanel/CreditPlate"), std::to_string(expected));
}

// The Portuguese texts are exactly the game's own; every other language reads them in English.
TEST_F(StoreTest, StoreTextsSpeakTheDeviceLanguage) {
    struct Case {
        const char* language;
        const char* offer;
        const char* countdown;
        const char* title;
        const char* caption;
        const char* back;
    };
    // Spanish stands for a language without texts of its own and must read the same as English.
    const Case cases[] = {
        {"pt", "RESGATAR 2000\nCRÉDITOS AGORA", "AGUARDE 40segs\nPARA MAIS CRÉDITOS", "LOJA",
         "CRÉDITOS", "VOLTAR"},
        {"en", "REDEEM 2000\nCREDITS NOW", "WAIT 40secs\nFOR MORE CREDITS", "STORE", "CREDITS",
         "BACK"},
        {"es", "REDEEM 2000\nCREDITS NOW", "WAIT 40secs\nFOR MORE CREDITS", "STORE", "CREDITS",
         "BACK"},
    };
    for (const Case& c : cases) {
        openStore(43200, c.language);
        EXPECT_EQ(game->text(kPlate), c.offer) << c.language;
        EXPECT_EQ(game->text("Title"), c.title) << c.language;
        EXPECT_EQ(game->text("CreditPanel/CreditCaption"), c.caption) << c.language;
        EXPECT_EQ(game->text("BackButton/Text"), c.back) << c.language;
        // Dropped before openStore runs again: assigning a new Game there builds it before the old
        // one is destroyed, so without this two games would share the store for a moment.
        game.reset();
        openStore(43200 - 40, c.language);
        EXPECT_EQ(game->text(kPlate), c.countdown) << c.language;
        game.reset();
    }
}

}  // namespace
}  // namespace selva::shell::test
