// The eleven-line statistics report and its percentages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PlayStats.h"
#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using Report = EngineTest;

// No init() and no spin: the shares have a total of zero to divide by and must print 0.
TEST_F(Report, FreshEngineReportsZeros) {
    slot->printStats();
    const std::vector<std::string> expected = {
        "HANDS 0",
        "IN 0 OUT 0 DIF 0 PER 0",
        "SLOT OUT 0 per 0",
        "JACKPOT 0 OUT 0 per 0",
        "SENA 0 OUT 0 per 0",
        "BONUS1 0 OUT 0 per 0",
        "BONUS2 0 OUT 0 per 0",
        "BONUS3 0 OUT 0 per 0",
        "BONUS4 0 OUT 0 per 0",
        "BONUS5 0 OUT 0 per 0",
        "BONUS6 0 OUT 0 per 0",
    };
    EXPECT_EQ(log.lines, expected);
}

// One spin on one line pays 2000 for a price of 1, and a jaguar run pays 2000 more: the machine
// has paid out far more than it took in.
TEST_F(Report, PaidOutMoreThanTakenIn) {
    initEngine();
    setLinesAndBet(1, 1);
    queueGrid(random, grid("01010 66666 10101"));
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getSlotPrize(), 2000u);
    // The bonus is set by hand, as the grid above wins none. It pays base 400 times multiplier 5
    // times bet 1, 2000.
    data().state = SlotState::BONUS4;
    data().bonusMultiplier = 5;
    random.push(300);  // base 400
    ASSERT_EQ(slot->bonus4Pick(), 0);
    // The steps above may have logged lines of their own; only the report is compared.
    log.lines.clear();

    slot->printStats();
    // PER measures the difference against credit in, -3999 of 1, while each per is a share of
    // credit out, 2000 of 4000.
    const std::vector<std::string> expected = {
        "HANDS 1",
        "IN 1 OUT 4000 DIF -3999 PER -399900",
        "SLOT OUT 2000 per 50",
        "JACKPOT 0 OUT 0 per 0",
        "SENA 0 OUT 0 per 0",
        "BONUS1 0 OUT 0 per 0",
        "BONUS2 0 OUT 0 per 0",
        "BONUS3 0 OUT 0 per 0",
        "BONUS4 1 OUT 2000 per 50",
        "BONUS5 0 OUT 0 per 0",
        "BONUS6 0 OUT 0 per 0",
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(ReportLines, SharesOfThePayoutInTheirShortestForm) {
    PlayStats stats;
    stats.hands = 40;
    stats.creditIn = 1600000;
    stats.creditOut = 2400000;
    stats.creditOutSlot = 1500000;
    stats.countJackpot = 3;
    stats.creditOutJackpot = 600000;
    // Index 2 is the third bonus, whose line is number 5 + 2 of the report.
    stats.countBonus[2] = 2;
    stats.creditOutBonus[2] = 300000;
    const std::vector<std::string> lines = statsReport(stats);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], "IN 1600000 OUT 2400000 DIF -800000 PER -50");
    // The three payouts make up the whole 2400000, so their shares, 62.5, 25 and 12.5, add up to
    // 100.
    EXPECT_EQ(lines[2], "SLOT OUT 1500000 per 62.5");
    EXPECT_EQ(lines[3], "JACKPOT 3 OUT 600000 per 25");
    EXPECT_EQ(lines[7], "BONUS3 2 OUT 300000 per 12.5");
}

TEST(ReportLines, PercentagesHaveNoFixedDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {25.0, "25"}, {0.0, "0"}, {-399900.0, "-399900"}, {12.5, "12.5"}, {0.001, "0.001"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatPercent(c.value), c.text);
    // A share with no short decimal form reads back as the same number.
    const std::string third = formatPercent(perDif(1, 3));
    // Compared exactly, so the text needs enough digits to give back the same double; a few fixed
    // decimals would fail.
    EXPECT_EQ(std::stod(third), 1.0 / 3.0 * 100.0) << third;
    EXPECT_NE(third.back(), '0') << third;
}

TEST(ReportLines, PerDifIsZeroForAZeroTotal) {
    // A zero total gives 0 in place of a division, and shares may be negative or above 100.
    EXPECT_EQ(perDif(5, 0), 0.0);
    EXPECT_EQ(perDif(-1, 4), -25.0);
    EXPECT_EQ(perDif(3, 2), 150.0);
}

}  // namespace
}  // namespace selva::test
