// The twelve suns on the real bonus 1 template, over the stand-in table.

#include "core/GameManager.h"
#include "platform/Settings.h"
#include "tests/bonus/BonusFixture.h"
#include "tests/support/SoundPlayers.h"

namespace selva::bonus::test {
namespace {

using selva::test::soundPlayer;

class Bonus1 : public BonusFixture {
protected:
    void SetUp() override {
        enterTable();
        ASSERT_NE(spinInto(SlotState::BONUS1), nullptr);
        ASSERT_EQ(screen().name(), "Bonus1");
        multiplier = slot.getBonusMultiplier();
        ASSERT_GT(multiplier, 0u);
    }
    platform::Object& sun(int n) { return child("Panel/" + std::to_string(n)); }
    std::string number(int n) { return labelText("Panel/" + std::to_string(n) + "/Value"); }
    // Leaves sun n with only one of its two handlers.
    void bindOnly(int n, const std::string& handler) {
        const auto* fn = script<Bonus1Script>().handler(handler);
        ASSERT_NE(fn, nullptr) << handler;
        sun(n).get<platform::Button>()->onClick = {*fn};
    }
    std::vector<std::string> sunSounds() {
        std::vector<std::string> sounds;
        for (const auto& clip : played())
            if (clip == "goodSun" || clip == "badSun") sounds.push_back(clip);
        return sounds;
    }
    uint32_t multiplier = 0;
};

enum class Handlers { Both, Numbered, AnySun };

struct BadFirstCase {
    const char* name;
    Handlers handlers;
    std::vector<std::string> sounds;
    bool playsBad;  // the sun's own animation
    friend void PrintTo(const BadFirstCase& c, std::ostream* os) { *os << c.name; }
};

class FirstSunBad : public Bonus1, public ::testing::WithParamInterface<BadFirstCase> {};

TEST_P(FirstSunBad, PaysNothingAndTheNextPressCloses) {
    const BadFirstCase& c = GetParam();
    if (c.handlers == Handlers::Numbered) bindOnly(4, "On4Click");
    if (c.handlers == Handlers::AnySun) bindOnly(4, "OnAnySunClick");
    random.push({7});  // the bad sun
    const uint32_t spinPrize = slot.getSlotPrize();
    press(sun(4));
    // The press and release of that click came in one frame: the press must not close too.
    ASSERT_TRUE(open());
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_EQ(data().bonusValues[3], -1);
    EXPECT_EQ(sunSounds(), c.sounds);
    EXPECT_EQ(animated(sun(4), "bad"), c.playsBad);
    EXPECT_FALSE(animated(sun(4), "good"));
    EXPECT_EQ(number(4), "") << "the bad sun shows no number";
    EXPECT_EQ(labelText("BonusBox/Value"), "0");
    EXPECT_TRUE(script<Bonus1Script>().gameover);
    EXPECT_TRUE(child("Continue").activeSelf());
    EXPECT_TRUE(soundPlayer(rt, "BonusSounds").isPlaying());
    pressAnywhere();
    EXPECT_FALSE(open());
    EXPECT_EQ(host().closed, 1);
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
    EXPECT_EQ(slot.getCredit(), entryCredit)
        << "the spin's prize " << spinPrize << " was paid with the spin";
}

INSTANTIATE_TEST_SUITE_P(
    Bonus1, FirstSunBad,
    ::testing::Values(
        // The template binds OnAnySunClick first: it picks, the numbered handler adds the sound.
        BadFirstCase{"Template", Handlers::Both, {"badSun"}, true},
        BadFirstCase{"NumberedHandler", Handlers::Numbered, {"goodSun", "badSun"}, false},
        BadFirstCase{"AnySunHandler", Handlers::AnySun, {}, true}),
    [](const auto& each) { return std::string(each.param.name); });

struct EleventhCase {
    const char* name;
    Handlers handlers;
    const char* lastSounds[2];  // what the eleventh pick plays
    bool showsNumber;
    friend void PrintTo(const EleventhCase& c, std::ostream* os) { *os << c.name; }
};

class EleventhSun : public Bonus1, public ::testing::WithParamInterface<EleventhCase> {};

TEST_P(EleventhSun, EndsTheGameAndPaysItsValue) {
    const EleventhCase& c = GetParam();
    if (c.handlers == Handlers::Numbered)
        for (int n = 1; n <= 12; ++n)
            bindOnly(n, "On" + std::to_string(n) + "Click");
    random.push({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3});  // ten suns of 10, then one of 100
    for (int n = 1; n <= 10; ++n)
        press(sun(n));
    ASSERT_EQ(slot.getState(), SlotState::BONUS1);
    rt.audio().clearPlays();
    press(sun(11));
    ASSERT_TRUE(open());
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_EQ(slot.getBonusPrize(), 200 * multiplier);
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(200 * multiplier));
    std::vector<std::string> expected;
    for (const char* s : c.lastSounds)
        if (s) expected.push_back(s);
    EXPECT_EQ(sunSounds(), expected);
    if (c.showsNumber) {
        EXPECT_EQ(number(11), "100");
        EXPECT_TRUE(animated(sun(11), "bad")) << "it ends the game, so it plays bad";
        EXPECT_FALSE(animated(sun(11), "good"));
    }
    ASSERT_TRUE(open());
    // A click on the last sun picks nothing; being a press after the game, it closes.
    press(sun(12));
    EXPECT_EQ(data().bonusValues[11], 0);
    EXPECT_EQ(slot.getBonusPrize(), 200 * multiplier);
    EXPECT_FALSE(open());
}

INSTANTIATE_TEST_SUITE_P(
    Bonus1, EleventhSun,
    ::testing::Values(EleventhCase{"Template", Handlers::Both, {"badSun", nullptr}, true},
                      EleventhCase{
                          "NumberedHandler", Handlers::Numbered, {"goodSun", "badSun"}, false}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(Bonus1, GoodSunsShowTheirValuesWhileTheCreditPlateKeepsTheEntryCredit) {
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(entryCredit));
    EXPECT_EQ(labelText("BonusBox/Value"), "0");
    EXPECT_FALSE(child("Continue").activeSelf());
    random.push({0, 3, 1});  // 10, 100, 20
    press(sun(2));
    press(sun(7));
    press(sun(12));
    EXPECT_EQ(number(2), "10");
    EXPECT_EQ(number(7), "100");
    EXPECT_EQ(number(12), "20");
    for (int n : {2, 7, 12})
        EXPECT_TRUE(animated(sun(n), "good")) << n;
    EXPECT_EQ(timesPlayed("goodSun"), 3);
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(130 * multiplier));
    EXPECT_EQ(slot.getCredit(), entryCredit + 130 * multiplier) << "each sun is paid at once";
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(entryCredit));
    // A sun already picked is refused by the engine and pays nothing more.
    press(sun(7));
    EXPECT_EQ(slot.getBonusPrize(), 130 * multiplier);
    // Presses while the game is on do nothing.
    pressAnywhere();
    seconds(2);
    EXPECT_TRUE(open());
    EXPECT_FALSE(script<Bonus1Script>().gameover);
    EXPECT_EQ(slot.getState(), SlotState::BONUS1);
}

// The pictures a pick brings are rasterised as the screen opens, not in the pick's first frame.
TEST_F(Bonus1, TheSunsPicturesAreDrawnReadyAsTheScreenOpens) {
    for (int n : {1, 12}) {
        EXPECT_TRUE(prepared("bonus_sun_good", sun(n))) << n;
        EXPECT_TRUE(prepared("bonus_sun_bad", sun(n))) << n;
    }
}

TEST_F(Bonus1, NoSunIsPickedWhileTheGameCannotBeSaved) {
    auto& store = static_cast<platform::MemorySettings&>(rt.settings());
    store.failWrites("database or disk is full");
    ASSERT_EQ(gameManager().slot().saveGame(), -1);
    press(sun(5));
    EXPECT_EQ(data().bonusValues[4], 0);
    EXPECT_EQ(timesPlayed("goodSun"), 0);
    store.failWrites("");
    frames(int(core::GameManager::kSaveRetrySeconds * 60) + 2);
    ASSERT_FALSE(gameManager().savesFailing());
    random.push({1});  // 20
    press(sun(5));
    EXPECT_EQ(number(5), "20");
}

// A pick whose save fails did not happen: the sun stays closed and silent, and the next press
// draws anew.
TEST_F(Bonus1, ASunWhoseSaveFailsStaysClosedAndTheNextPressDrawsAnew) {
    const uint32_t credit = slot.getCredit();
    settings.failWrites(true);
    random.push({3});  // 100, not kept
    press(sun(5));
    EXPECT_EQ(data().bonusValues[4], 0);
    EXPECT_EQ(slot.getCredit(), credit);
    EXPECT_EQ(number(5), "");
    EXPECT_EQ(timesPlayed("goodSun"), 0);
    EXPECT_EQ(slot.getState(), SlotState::BONUS1);
    settings.failWrites(false);
    random.push({1});  // 20
    press(sun(5));
    EXPECT_EQ(number(5), "20");
    EXPECT_EQ(data().bonusValues[4], 20);
}

}  // namespace
}  // namespace selva::bonus::test
