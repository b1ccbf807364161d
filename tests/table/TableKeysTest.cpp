// The table and the keyboard: Escape is back, Space and Return spin, and no key reaches the
// table while an advertisement or a bonus covers it.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Ads.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

class TableKeys : public TableFixture {
protected:
    void key(const std::string& name) {
        rt.handleEvent({platform::InputKind::KeyDown, 0, 0, name});
        frames(1);
    }
};

TEST_F(TableKeys, EscapeLeavesTheTableForTheMenu) {
    enterTable();
    frames(15);
    key("Escape");
    frames(1);
    EXPECT_EQ(rt.screenName(), "MainMenu");
}

TEST_F(TableKeys, NoKeyReachesTheTableUnderAnInterstitial) {
    enterTable();
    frames(15);
    platform::LocalAds local(rt);
    auto interstitial = local.createInterstitial("unit");
    interstitial->loadAd();
    interstitial->show();
    frames(1);
    const uint32_t hands = gameManager().slot().hands;
    key("Return");  // closes the advertisement, and does nothing else
    frames(1);
    EXPECT_EQ(gameManager().slot().hands, hands) << "a key spun the reels under the advertisement";
    EXPECT_EQ(rt.screenName(), "Gameplay");
    EXPECT_EQ(rt.find("AdInterstitial"), nullptr) << "Return closes the advertisement";
    key("Space");
    EXPECT_EQ(gameManager().slot().hands, hands + 1)
        << "with the advertisement gone, Space spins again";
}

TEST_F(TableKeys, EscapeDoesNothingDuringABonus) {
    // The frogs wait for the player's pick, so the state shows whether a key played it.
    data(gameManager().slot()).state = SlotState::BONUS2;
    data(gameManager().slot()).bonusMultiplier = 2;
    enterTable();
    frames(30);
    ASSERT_TRUE(manager().currentBonus);
    for (const char* name : {"Escape", "Space", "Return"})
        key(name);
    frames(1);
    EXPECT_EQ(rt.screenName(), "Gameplay");
    EXPECT_TRUE(manager().currentBonus) << "the bonus is still open";
    EXPECT_EQ(gameManager().slot().getState(), SlotState::BONUS2);
}

}  // namespace
}  // namespace selva::table::test
