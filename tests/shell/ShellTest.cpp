// The application object and the main menu, headless on the real scene files.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "engine/Slot.h"
#include "platform/Device.h"
#include "platform/Elements.h"
#include "platform/Settings.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/SoundPlayers.h"

namespace selva::shell::test {
namespace {

using selva::test::soundPlayer;

// Takes the object named "m" from the splash to the main menu and checks its engine start, saves,
// sounds and interstitials, and the menu's web buttons. Each test calls startGame, which registers
// the screens and starts the runtime, then runs frames up to MainMenu before it uses gameManager()
// or the menu's objects. Whatever the start has to see, such as saved settings, another store, an
// ad provider or a URL opener, goes into rt before startGame. Results come back through labels,
// settings, the recorded sound plays and the counters in ScriptedInterstitials.
TEST_F(ShellFixture, SplashSwitchesToTheMenuAfterATenthOfASecond) {
    startGame();
    EXPECT_EQ(rt.screenName(), "Splash");
    const double switched = runUntilScreen("MainMenu");
    // The switch is noticed at the end of a frame, so it may come up to one frame after 0.1 s; the
    // 1e-6 absorbs rounding in the summed frame times. A switch that does not come gives -1, which
    // fails here.
    EXPECT_GE(switched, 0.1 - 1e-6);
    EXPECT_LT(switched, 0.1 + kFrame + 1e-6);
    // The application object survived the switch, and the menu shows its engine's credit.
    ASSERT_NE(rt.find("m"), nullptr);
    EXPECT_EQ(rt.find("CreditPanel/CreditPlate")->get<platform::Label>()->text, "10000");
    EXPECT_TRUE(gameManager().isBannerVisible());
}

TEST_F(ShellFixture, EngineStartsFromTheSavedGame) {
    // Both keys must be stored before startGame, because the engine takes its saved state from the
    // settings as the game starts.
    rt.settings().setInt("PFLAGS", 1);
    rt.settings().setInt("PCREDIT", -1);  // the same 32 bits as 4294967295
    startGame();
    runUntilScreen("MainMenu");
    EXPECT_EQ(gameManager().slot().getCredit(), 4294967295u);
    // The label is checked as well as the engine: a credit formatted through a signed 32-bit type
    // would read -1 here.
    EXPECT_EQ(rt.find("CreditPanel/CreditPlate")->get<platform::Label>()->text, "4294967295");
}

TEST_F(ShellFixture, TheEnginesSavesReachTheStoredSettings) {
    startGame();
    runUntilScreen("MainMenu");
    ASSERT_EQ(gameManager().slot().play(), 0);
    EXPECT_EQ(rt.settings().get("PFLAGS"), 1);
    // The settings hold signed 32-bit values, so the unsigned credit is cast the same way before
    // comparing; a credit above 2147483647 is stored as a negative number.
    EXPECT_EQ(rt.settings().get("PCREDIT"), int32_t(gameManager().slot().getCredit()));
    EXPECT_EQ(rt.settings().get("PJACKPOT1"), 20000025);
}

// While saves fail, the application object says so in both languages, with the cause in the
// player's words when it is a usual one; play goes on after a save succeeds.
TEST_F(ShellFixture, FailingSavesAreExplainedInBothLanguages) {
    platform::MemorySettings store;
    // The store is replaced before the start so that the engine loads from and saves to the one
    // whose writes this test can make fail.
    rt.setSettings(&store);
    startGame();
    runUntilScreen("MainMenu");
    // Two reasons begin with the same "disk I/O error" yet need different sentences, so the choice
    // has to rest on the words in brackets. A reason that fits no usual cause is passed on
    // unchanged in both languages.
    const struct {
        std::string reason, english, portuguese;
    } cases[] = {
        {"database or disk is full", "the disk is full", "o disco está cheio"},
        {"disk I/O error (No space left on device)", "the disk is full", "o disco está cheio"},
        {"attempt to write a readonly database", "the saved game cannot be changed",
         "o jogo salvo não pode ser alterado"},
        {"disk I/O error (the file-size limit is 40960 bytes)", "the file-size limit is reached",
         "o limite de tamanho de arquivo foi atingido"},
        {"refused by a trigger", "refused by a trigger", "refused by a trigger"},
    };
    for (const auto& c : cases) {
        store.failWrites(c.reason);
        // The failed save shows up as the result of the spin itself: play() gives kNotSaved here,
        // where a saved spin gives 0.
        ASSERT_EQ(gameManager().slot().play(), Slot::kNotSaved);
        ASSERT_TRUE(gameManager().savesFailing());
        EXPECT_EQ(gameManager().saveFailureText(false),
                  "The game cannot be saved: " + c.english +
                      ".\nPlay goes on as soon as it can be saved.");
        EXPECT_EQ(gameManager().saveFailureText(true),
                  "O jogo não pode ser salvo: " + c.portuguese +
                      ".\nEle continua assim que puder ser salvo.");
        store.failWrites("");
        // The division is cut to a whole number of frames, so two more are run to make up the lost
        // fraction and reach the frame that retries. The next case needs saves to be working
        // again.
        frames(int(GameManager::kSaveRetrySeconds / kFrame) + 2);
        EXPECT_FALSE(gameManager().savesFailing()) << "the retry saved the game";
    }
}

// What each sound operation plays with sound on (no key) and with "sound" = 1.
TEST_F(ShellFixture, SoundSettingMutesEffectsButNotMusicOrSuns) {
    startGame();
    runUntilScreen("MainMenu");
    GameManager& m = gameManager();
    struct Case {
        void (GameManager::*operation)();
        const char* clip;
        // True for an operation that is silent while "sound" is 1, false for one that plays either
        // way.
        bool honoursSound;
    };
    const Case cases[] = {
        {&GameManager::PlayButtonClick, "buttonClick", true},
        {&GameManager::PlayLineIncreased, "increaseLines", true},
        {&GameManager::PlayBetIncreased, "increaseBet", true},
        {&GameManager::PlayStartSpinning, "reelSpin", true},
        {&GameManager::PlayDailyRewardCollect, "dailyRewardCollectClip", true},
        {&GameManager::PlayFrogClick, "clickFrogBonus2", true},
        {&GameManager::PlayGoodSun, "goodSun", false},
        {&GameManager::PlayBadSun, "badSun", false},
        {&GameManager::PlayBonus1BG, "bonus1BG", false},
        {&GameManager::PlayBonus6BG, "bonus6BG", false},
    };
    // The setting runs against its name: 0 means sound on and 1 means muted.
    for (int sound : {0, 1}) {
        rt.settings().setInt("sound", sound);
        for (const Case& c : cases) {
            rt.audio().clearPlays();
            (m.*c.operation)();
            const bool expectPlay = sound == 0 || !c.honoursSound;
            // The whole list is compared, so a second clip played by the same operation fails too.
            // With "sound" at 1, PlayButtonClick must leave the list empty while PlayGoodSun still
            // leaves "goodSun".
            EXPECT_EQ(clipsPlayed(),
                      expectPlay ? std::vector<std::string>{c.clip} : std::vector<std::string>{})
                << c.clip << " with sound " << sound;
        }
    }
}

TEST_F(ShellFixture, StopSpinAlwaysStopsTheReelsAndClicksOnlyWithSoundOn) {
    startGame();
    runUntilScreen("MainMenu");
    GameManager& m = gameManager();
    m.PlayStartSpinning();
    ASSERT_TRUE(soundPlayer(rt, "spinPlayer").isPlaying());
    // Muting comes after the reels have started, since PlayStartSpinning plays nothing while
    // "sound" is 1 and there would be no running player to stop.
    rt.settings().setInt("sound", 1);
    rt.audio().clearPlays();
    m.PlayStopSpin();
    EXPECT_FALSE(soundPlayer(rt, "spinPlayer").isPlaying());
    EXPECT_TRUE(clipsPlayed().empty());

    rt.settings().setInt("sound", 0);
    m.PlayStopSpin();  // not spinning: only the stop clip
    EXPECT_EQ(clipsPlayed(), std::vector<std::string>{"stopSpinningClip"});
}

TEST_F(ShellFixture, BonusMusicSwitchesClipFromItsBeginning) {
    startGame();
    runUntilScreen("MainMenu");
    GameManager& m = gameManager();
    m.PlayBonus1BG();
    // These frames move the clock on, so that the time of the second play can be told from that of
    // the first.
    frames(3);
    m.PlayBonus2BG();
    EXPECT_EQ(soundPlayer(rt, "BonusSounds").clip.name, "bonus2BG");
    EXPECT_TRUE(soundPlayer(rt, "BonusSounds").isPlaying());
    // Nothing was cleared after the start, so a count of two also shows that reaching the menu
    // played no sound.
    ASSERT_EQ(rt.audio().plays().size(), 2u);
    EXPECT_EQ(rt.audio().plays().back().time, rt.time());
    m.StopBonusSound();
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
}

TEST_F(ShellFixture, MenuWebButtonsOpenTheConfiguredAddresses) {
    std::vector<std::string> opened;
    // The opener stands in for the system's browser and keeps the addresses in the order of the
    // clicks; true reports the address as opened.
    rt.device().setUrlOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    startGame();
    runUntilScreen("MainMenu");
    rt.audio().clearPlays();
    // Clicks are aimed at the centre of the button's rectangle in design coordinates, so the test
    // follows the layout if the button moves.
    const platform::RectF more = rt.designRect(*rt.find("MoreGamesButton"));
    backend.click(more.x + more.w / 2, more.y + more.h / 2);
    frames(1);
    const platform::RectF follow = rt.designRect(*rt.find("FollowUsButton"));
    backend.click(follow.x + follow.w / 2, follow.y + follow.h / 2);
    frames(1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://more.example/games",
                                                "https://follow.example/us"}));
    EXPECT_TRUE(clipsPlayed().empty());  // no sound, and the screen stays
    EXPECT_EQ(rt.screenName(), "MainMenu");
}

// An interstitial whose "loaded" the test decides; it counts what the game asks of it.
class ScriptedInterstitials final : public platform::AdProvider {
public:
    // Kept in the provider and shared by reference with each Ad it makes, so the counts run on
    // when the game asks for a new interstitial object.
    struct State {
        bool loaded = false;
        int loads = 0, shows = 0;
    };
    class Ad final : public platform::Interstitial {
    public:
        explicit Ad(State& state) : state_(state) {}
        void loadAd() override { ++state_.loads; }
        bool isLoaded() const override { return state_.loaded; }
        void show() override { ++state_.shows; }

    private:
        State& state_;
    };
    // No banner is given, so the game has to start and reach the menu with a null one.
    std::unique_ptr<platform::BannerView> createBanner(const std::string&) override {
        return nullptr;
    }
    std::unique_ptr<platform::Interstitial> createInterstitial(const std::string&) override {
        return std::make_unique<Ad>(state);
    }
    bool isRewardedReady(const std::string&) override { return false; }
    void showRewarded(const std::string&, std::function<void(platform::ShowResult)> done) override {
        done(platform::ShowResult::Failed);
    }
    State state;
};

TEST_F(ShellFixture, InterstitialIsShownOnlyWhenLoadedAndReloadedEveryTime) {
    auto owned = std::make_unique<ScriptedInterstitials>();
    // The reference is taken before the move and stays valid after it: moving a unique_ptr hands
    // over the pointer and leaves the object where it is.
    ScriptedInterstitials::State& ad = owned->state;
    rt.setAds(std::move(owned));
    startGame();
    runUntilScreen("MainMenu");
    EXPECT_EQ(ad.loads, 1);  // requested at the start
    // `loaded` is set before the call; `shows` and `loads` are running totals after it. Loads
    // begin at 1 from the start, so call n leaves n + 1, and the failure messages get the call's
    // number from loads - 1.
    struct Step {
        bool loaded;
        int shows, loads;
    };
    // Not loaded: nothing shows, and it is asked for again; loaded: it shows, and is reloaded.
    for (const Step step :
         {Step{false, 0, 2}, Step{true, 1, 3}, Step{true, 2, 4}, Step{false, 2, 5}}) {
        ad.loaded = step.loaded;
        gameManager().ShowInterstial();
        EXPECT_EQ(ad.shows, step.shows) << "loaded " << step.loaded << ", call " << step.loads - 1;
        EXPECT_EQ(ad.loads, step.loads) << "loaded " << step.loaded << ", call " << step.loads - 1;
    }
}

TEST_F(ShellFixture, TheLocalInterstitialCoversTheScreenUntilItsCloseButton) {
    startGame();
    runUntilScreen("MainMenu");
    gameManager().ShowInterstial();
    frames(1);
    ASSERT_NE(rt.find("AdInterstitial"), nullptr);
    const platform::RectF close = rt.designRect(*rt.find("AdClose"));
    backend.click(close.x + close.w / 2, close.y + close.h / 2);
    // The frames give the runtime time to handle the click and take the overlay away before it is
    // looked for.
    frames(2);
    EXPECT_EQ(rt.find("AdInterstitial"), nullptr);
}

}  // namespace
}  // namespace selva::shell::test
