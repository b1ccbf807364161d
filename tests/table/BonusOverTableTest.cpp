// What the table does around the bonus screens it opens: the spin's prize on its plates once a
// game has closed, its own cells beside a screen's, and a game left unfinished reopened as the
// table starts.

#include "tests/table/BonusOverTableFixture.h"

namespace selva::bonus::test {
namespace {

class Bonus1 : public BonusOverTable {
protected:
    void SetUp() override {
        enterTable();
        ASSERT_NE(spinInto(SlotState::BONUS1), nullptr);
        ASSERT_EQ(screen().name(), "Bonus1");
    }
    platform::Object& sun(int n) { return child("Panel/" + std::to_string(n)); }
    std::string number(int n) { return labelText("Panel/" + std::to_string(n) + "/Value"); }
};

// A first sun that is bad ends the game: once it has closed, the table shows the spin's own
// prize as paid and the engine's credit.
TEST_F(Bonus1, ABadFirstSunLeavesTheTableShowingTheSpinsPrize) {
    random.push({7});  // the bad sun
    const uint32_t spinPrize = slot.getSlotPrize();
    press(sun(4));
    ASSERT_TRUE(open());
    pressAnywhere();
    ASSERT_FALSE(open());
    runUntilIdle();
    EXPECT_EQ(table().paidText->text, std::to_string(spinPrize));
    EXPECT_EQ(table().CreditPlate->text, std::to_string(slot.getCredit()));
}

// The sun buttons are the screen's own: the table's cells are named "0" to "14" as well.
TEST_F(Bonus1, SunsAreFoundInsideTheScreenNotAmongTheTableCells) {
    ASSERT_NE(rt.find("ImageParent/3"), nullptr);
    random.push({2});  // 50
    press(sun(3));
    EXPECT_EQ(number(3), "50");
    EXPECT_EQ(data().bonusValues[2], 50);
}

// A bonus left unfinished is reopened when the table starts, with the suns already paid.
class ReopenedBonus1 : public BonusOverTable {};

TEST_F(ReopenedBonus1, ShowsThePaidSunsAndEndsAtTheTrueCredit) {
    Slot& engine = gameManager().slot();
    SlotData& d = SlotTestAccess::data(engine);
    d.state = SlotState::BONUS1;
    d.bonusMultiplier = 1;
    d.bonusValues = {10, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d.bonusPrize = 60;
    rt.loadScreen("Gameplay");
    frames(2);
    ASSERT_TRUE(open());
    ASSERT_EQ(screen().name(), "Bonus1");
    auto sunAt = [this](int n) -> platform::Object& { return child("Panel/" + std::to_string(n)); };
    EXPECT_EQ(labelText("Panel/1/Value"), "10");
    EXPECT_EQ(labelText("Panel/3/Value"), "50");
    EXPECT_TRUE(animated(sunAt(1), "good"));
    EXPECT_TRUE(animated(sunAt(3), "good"));
    EXPECT_EQ(labelText("Panel/2/Value"), "");
    EXPECT_FALSE(animated(sunAt(2), "good"));
    EXPECT_EQ(labelText("BonusBox/Value"), "60");
    // Play on until the game ends; the engine's own draws decide how long it lasts.
    for (int n = 2; n <= 12 && engine.getState() == SlotState::BONUS1; ++n)
        if (n != 3) press(sunAt(n));
    ASSERT_EQ(engine.getState(), SlotState::BET);
    closeAndCount();
}

class Bonus2 : public BonusOverTable {
protected:
    platform::Object& frog(int n) { return child("Panel/" + std::to_string(n)); }
    platform::Image& reveal(int n) {
        return *frog(n).child(std::size_t(0))->get<platform::Image>();
    }
    std::string background() { return child("Background").get<platform::Image>()->picture.name; }
};

// A game reopened when the table starts in its second stage plays it on the second pond.
TEST_F(Bonus2, ReopenedOnTheSecondStage) {
    Slot& engine = gameManager().slot();
    SlotData& d = SlotTestAccess::data(engine);
    d.state = SlotState::BONUS3;
    d.bonusMultiplier = 2;
    rt.loadScreen("Gameplay");
    frames(2);
    ASSERT_TRUE(open());
    ASSERT_EQ(screen().name(), "Bonus2");
    EXPECT_EQ(background(), "bonus_pond3_background");
    EXPECT_EQ(labelText("Title/Text"), "THE LAGOON");
    EXPECT_TRUE(child("Hint3").activeInHierarchy());
    EXPECT_FALSE(child("Hint").activeInHierarchy());
    EXPECT_EQ(timesPlayed("bonus3BG"), 1);
    EXPECT_EQ(timesPlayed("bonus2BG"), 0);
    press(frog(4));
    EXPECT_EQ(engine.getState(), SlotState::BET);
    seconds(2.05);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(reveal(n).picture.name.rfind("bonus_pond3_prize_", 0), 0u) << n;
    closeAndCount();
}

}  // namespace
}  // namespace selva::bonus::test
