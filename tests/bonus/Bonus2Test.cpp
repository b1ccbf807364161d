// The frogs on the real bonus 2 template: the waking, the jump, the reveals and their marks,
// the change-over to the second stage, and clicks that come in between.

#include "core/GameManager.h"
#include "tests/bonus/BonusFixture.h"
#include "tests/support/SoundPlayers.h"

namespace selva::bonus::test {
namespace {

using selva::test::soundPlayer;

// The shuffle draws that leave the board as it starts, frog k hiding outcome k.
constexpr std::initializer_list<int32_t> kIdentityShuffle = {0, 1, 2, 3, 4};

class Bonus2 : public BonusFixture {
protected:
    void open2() {
        enterTable();
        ASSERT_NE(spinInto(SlotState::BONUS2), nullptr);
        ASSERT_EQ(screen().name(), "Bonus2");
        multiplier = slot.getBonusMultiplier();
    }
    platform::Object& frog(int n) { return child("Panel/" + std::to_string(n)); }
    platform::Image& reveal(int n) {
        return *frog(n).child(std::size_t(0))->get<platform::Image>();
    }
    int revealed() {
        int shown = 0;
        for (int n = 1; n <= 5; ++n)
            shown += reveal(n).enabled();
        return shown;
    }
    std::string background() { return child("Background").get<platform::Image>()->picture.name; }
    uint32_t multiplier = 0;
};

TEST_F(Bonus2, FrogsWakeOneByOneAfterWaitsOfATenthToHalfASecond) {
    // The screen starts its waking as it opens; watch it from the first frame.
    enterTable();
    spinAndOpen(SlotState::BONUS2);
    ASSERT_TRUE(open());
    const double opened = rt.time();
    std::vector<double> woke;
    frames(1);  // the screen starts
    for (int i = 0; i < 3 * 60 && woke.size() < 5; ++i) {
        const int n = int(woke.size()) + 1;
        for (int later = n + 1; later <= 5; ++later)
            ASSERT_FALSE(animated(frog(later), "animate"))
                << "frog " << later << " woke before " << n;
        if (animated(frog(n), "animate")) {
            woke.push_back(rt.time());
            continue;
        }
        frames(1);
    }
    ASSERT_EQ(woke.size(), 5u);
    double previous = opened + kFrame;
    for (double t : woke) {
        EXPECT_GE(t - previous, 0.1 - 1e-6);
        EXPECT_LE(t - previous, 0.5 + kFrame + 1e-6);
        previous = t;
    }
    EXPECT_EQ(labelText("BonusBox/Value"), "0");
    EXPECT_EQ(revealed(), 0);
}

TEST_F(Bonus2, APayingFrogJumpsAndRevealsAtOneAndTwoSeconds) {
    open2();
    random.push(kIdentityShuffle);  // frog 3 hides outcome 2: 100
    press(frog(3));
    ASSERT_TRUE(open()) << "the click that ended the game does not close it";
    EXPECT_EQ(timesPlayed("clickFrogBonus2"), 1);
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_TRUE(animated(frog(3), "goup"));
    EXPECT_TRUE(script<Bonus2Script>().gameOver);
    seconds(0.95);
    EXPECT_EQ(revealed(), 0);
    seconds(0.1);
    EXPECT_EQ(revealed(), 1);
    EXPECT_TRUE(reveal(3).enabled());
    EXPECT_EQ(reveal(3).picture.name, "bonus_pond_prize_100");
    EXPECT_EQ(labelText("BonusBox/Value"), "0");
    seconds(1);
    EXPECT_EQ(revealed(), 5);
    const char* pictures[] = {"bonus_pond_prize_50", "bonus_pond_prize_75", "bonus_pond_prize_100",
                              "bonus_pond_prize_150", "bonus_pond_next"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(reveal(n).picture.name, pictures[n - 1]) << n;
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(100 * multiplier));
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(entryCredit));
    EXPECT_EQ(timesPlayed("bonus3BG"), 0);
    EXPECT_EQ(background(), "bonus_pond_background");
    // Further frog clicks are ignored, without a sound; being presses, they close the screen.
    rt.audio().clearPlays();
    press(frog(1));
    EXPECT_EQ(timesPlayed("clickFrogBonus2"), 0);
    EXPECT_FALSE(open());
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
    EXPECT_FALSE(soundPlayer(rt, "collectCoins").isPlaying());
}

TEST_F(Bonus2, PressesBeforeThePickDoNothing) {
    open2();
    pressAnywhere();
    seconds(3);
    pressAnywhere();
    EXPECT_TRUE(open());
    EXPECT_EQ(slot.getState(), SlotState::BONUS2);
    EXPECT_TRUE(soundPlayer(rt, "BonusSounds").isPlaying());
}

// The title and the hint say where the player is: the pond's hint goes with the pick, the lagoon
// comes with a title and a hint of its own, and nothing asks for a pick after the last one.
TEST_F(Bonus2, TheTitleAndTheHintFollowTheStages) {
    open2();
    const auto shown = [this] {
        return std::string(child("Hint").activeInHierarchy() ? "pond hint " : "") +
               (child("Hint3").activeInHierarchy() ? "lagoon hint " : "") + labelText("Title/Text");
    };
    EXPECT_EQ(shown(), "pond hint FROG POND");
    random.push(kIdentityShuffle);  // frog 5 leads on
    press(frog(5));
    EXPECT_EQ(shown(), "FROG POND") << "the hint to pick stays after the pick";
    seconds(4.05);
    EXPECT_EQ(shown(), "lagoon hint THE LAGOON");
    random.push(kIdentityShuffle);
    press(frog(2));
    EXPECT_EQ(shown(), "THE LAGOON");
}

TEST_F(Bonus2, TheFrogToTheSecondStageChangesThePondAtFourSeconds) {
    open2();
    random.push(kIdentityShuffle);  // frog 5 hides outcome 4: the second stage
    press(frog(5));
    ASSERT_EQ(slot.getState(), SlotState::BONUS3);
    EXPECT_FALSE(script<Bonus2Script>().gameOver);
    EXPECT_EQ(slot.getBonusPrize(), 0u);
    seconds(1.05);
    EXPECT_EQ(reveal(5).picture.name, "bonus_pond_next");
    EXPECT_EQ(revealed(), 1);
    seconds(0.9);
    EXPECT_EQ(timesPlayed("bonus3BG"), 0);
    seconds(0.1);  // 2 s
    EXPECT_EQ(revealed(), 5);
    EXPECT_EQ(labelText("BonusBox/Value"), "0");
    EXPECT_EQ(timesPlayed("bonus3BG"), 1);
    EXPECT_EQ(background(), "bonus_pond_background");
    seconds(1.9);
    EXPECT_EQ(background(), "bonus_pond_background");
    EXPECT_TRUE(animated(frog(5), "goup"));
    seconds(0.1);  // 4 s
    EXPECT_EQ(background(), "bonus_pond3_background");
    EXPECT_EQ(revealed(), 0);
    EXPECT_FALSE(animated(frog(5), "goup"));
    // The second stage: a fresh board with the higher prizes.
    random.push(kIdentityShuffle);  // frog 2 hides outcome 1: 200
    press(frog(2));
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_EQ(slot.getBonusPrize(), 200 * multiplier);
    seconds(2.05);
    const char* pictures[] = {"bonus_pond3_prize_150", "bonus_pond3_prize_200",
                              "bonus_pond3_prize_250", "bonus_pond3_prize_500",
                              "bonus_pond3_prize_1000"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(reveal(n).picture.name, pictures[n - 1]) << n;
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(200 * multiplier));
    EXPECT_EQ(timesPlayed("bonus3BG"), 1);
    pressAnywhere();
    EXPECT_FALSE(open());
}

// A click in the seconds before the change-over plays the second stage at once. The first
// reveal goes on: before its 2 s mark it then skips the music and the change-over; after it,
// its change-over may hide the new reveal a moment, and the new reveal shows the board again.
struct ChangeOverCase {
    double clickAt;        // seconds after the pick that led to the second stage
    int secondStageMusic;  // times the second stage's music started
    friend void PrintTo(const ChangeOverCase& c, std::ostream* os) { *os << c.clickAt << " s"; }
};

class ClickBeforeTheChangeOver : public Bonus2,
                                 public ::testing::WithParamInterface<ChangeOverCase> {};

TEST_P(ClickBeforeTheChangeOver, PlaysTheSecondStageAtOnce) {
    open2();
    random.push(kIdentityShuffle);
    press(frog(5));
    ASSERT_EQ(slot.getState(), SlotState::BONUS3);
    seconds(GetParam().clickAt - kFrame);
    random.push({4, 4, 4, 4, 4});  // frog 1 hides outcome 4: 1000
    press(frog(1));
    ASSERT_TRUE(open());
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_EQ(slot.getBonusPrize(), 1000 * multiplier);
    EXPECT_EQ(background(), "bonus_pond3_background") << "set by the second-stage click";
    EXPECT_TRUE(script<Bonus2Script>().gameOver);
    seconds(3);
    EXPECT_EQ(timesPlayed("bonus3BG"), GetParam().secondStageMusic);
    EXPECT_EQ(revealed(), 5);
    EXPECT_EQ(reveal(1).picture.name, "bonus_pond3_prize_1000");
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(1000 * multiplier));
    EXPECT_EQ(background(), "bonus_pond3_background");
    pressAnywhere();
    EXPECT_FALSE(open());
}

INSTANTIATE_TEST_SUITE_P(Bonus2, ClickBeforeTheChangeOver,
                         ::testing::Values(ChangeOverCase{1.5, 0}, ChangeOverCase{3.0, 1}),
                         [](const auto& each) {
                             return each.param.clickAt < 2 ? "BeforeTheMusic" : "AfterTheMusic";
                         });

}  // namespace
}  // namespace selva::bonus::test
