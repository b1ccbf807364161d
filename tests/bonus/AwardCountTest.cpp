// The jackpot and sena award screens count their prize into the table's credit through what
// they see of the table: they add each step to the credit kept beside its label (never to the
// label's text read back), and close themselves a second after the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bonus/AwardScreen.h"
#include "tests/bonus/AwardSteps.h"
#include "tests/bonus/BonusFixture.h"
#include "tests/support/SoundPlayers.h"

namespace selva::bonus::test {
namespace {

using selva::test::soundPlayer;

// The remaining prize decides each step: 1 below 30, 20 from 30 to 1000, the large step above.
// So the last 20 of a thousand is counted in ones.
TEST(AwardStep, CountsEveryPrizeExactlyWithTheLargeStepAboveAThousand) {
    using Runs = std::vector<std::pair<uint32_t, int>>;
    EXPECT_EQ(countRuns(20000, 500), (Runs{{500, 38}, {20, 49}, {1, 20}}));  // the sena
    EXPECT_EQ(countRuns(200000, 1000), (Runs{{1000, 199}, {20, 49}, {1, 20}}));
    EXPECT_EQ(countRuns(1030, 1000), (Runs{{1000, 1}, {20, 1}, {1, 10}}));
    EXPECT_EQ(countRuns(29, 1000), (Runs{{1, 29}}));
    EXPECT_EQ(countRuns(1000, 500), (Runs{{20, 49}, {1, 20}}));
    EXPECT_EQ(countRuns(1001, 500), (Runs{{500, 1}, {20, 24}, {1, 21}}));
}

struct AwardCase {
    const char* name;
    bool sena;
    uint32_t prize;
    int64_t credit;  // what the table's label shows as the screen opens
};

void PrintTo(const AwardCase& c, std::ostream* os) {
    *os << c.name;
}

class AwardCount : public BonusFixture, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(AwardCount, AddsEveryStepToTheTablesCreditAndClosesASecondLater) {
    const AwardCase c = GetParam();
    enterTable();
    if (c.sena) {
        slot.senaPrize = c.prize;
    } else {
        SlotTestAccess::payJackpot(slot) = 2;
        SlotTestAccess::jackpotWon(slot) = c.prize;
    }
    host().showCredit(c.credit);
    host().creditsShown.clear();
    rt.log().clearCaptured();
    ASSERT_NE(host().openOverlay(c.sena ? host().senaBonus : host().JackpotBonus), nullptr);
    frames(1);  // the screen starts
    EXPECT_TRUE(soundPlayer(rt, "BonusSounds").isPlaying() &&
                soundPlayer(rt, "BonusSounds").clip.name == "bonus6BG");
    double lastStep = -1;
    bool coinsWhileCounting = true;
    std::size_t shown = 0;
    for (int i = 0; i < 60 * 60 && open(); ++i) {
        frames(1);
        if (host().creditsShown.size() != shown) {
            shown = host().creditsShown.size();
            lastStep = rt.time();
            coinsWhileCounting &= soundPlayer(rt, "collectCoins").isPlaying();
        }
    }
    ASSERT_FALSE(open()) << "the screen did not close";
    EXPECT_EQ(host().closed, 1);
    std::vector<int64_t> expected;
    int64_t credit = c.credit;
    for (const auto& [step, times] : countRuns(c.prize, c.sena ? 500 : 1000))
        for (int k = 0; k < times; ++k)
            expected.push_back(credit += step);
    EXPECT_EQ(host().creditsShown, expected);
    EXPECT_EQ(host().CreditPlate->text, std::to_string(c.credit + c.prize));
    EXPECT_TRUE(coinsWhileCounting);
    EXPECT_FALSE(soundPlayer(rt, "collectCoins").isPlaying());
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
    EXPECT_NEAR(rt.time() - lastStep, 1.0, 2 * kFrame) << "the screen closes 1 s after the count";
    // A jackpot says what it paid and which jackpot paid it; the sena says nothing.
    const std::vector<std::string> said = logLines();
    const std::string prize = std::to_string(c.prize);
    if (c.sena) {
        EXPECT_EQ(std::count(said.begin(), said.end(), prize), 0);
    } else {
        EXPECT_EQ(said, (std::vector<std::string>{prize, "0", prize}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Awards, AwardCount,
    ::testing::Values(AwardCase{"Sena", true, 20000, 9975},
                      // Past 2^31 a signed 32-bit reading of the label goes negative.
                      AwardCase{"SenaPastTwoToThe31", true, 20000, 3'000'000'000},
                      AwardCase{"SecondJackpot", false, 1030, 10000}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace selva::bonus::test
