// The sena lottery (bands, both filters, covering, the completing ball, forcing) and the
// bad-luck refund behind its switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using Call = ScriptedRandom::Call;
// A recorded Call holds the two bounds a draw was requested with, not the value it returned, so
// comparing Calls shows which kind of draw was made and in what order.
constexpr Call kBall{1, 91};
constexpr Call kPercent{0, 100};

// Each test queues the exact draws a spin should use, plays it, and then checks both the result
// and the list of requests. The result alone would not show an extra or a skipped filter draw.
class Sena : public EngineTest {
protected:
    // A losing spin on the current lines whose sena draws are the given ones.
    void spin(const std::vector<int32_t>& senaDraws) {
        // senaCalls skips a fixed 16 entries, 15 for the grid and one for the losing-grid draw, so
        // the record has to begin with this spin.
        random.calls.clear();
        queueGrid(random, kLosing);
        // 99 is above the re-draw percentage, so the losing grid is kept. A redraw would take the
        // sena draws for a second grid.
        random.push(99);
        for (int32_t draw : senaDraws)
            random.push(draw);
        // A failed ASSERT returns from this helper only, and the calling test runs on.
        ASSERT_EQ(slot->play(), 0);
    }
    // The draws the spin made after its grid and losing-grid draw.
    std::vector<Call> senaCalls() const { return {random.calls.begin() + 16, random.calls.end()}; }
};

// Bit k of the mask stands for the card's number k, counted from 0, so covering 25 sets 0x4. The
// filters run as two walks over the card: the first looks at each number, the second at uncovered
// ones only. In {13, 0, 37, 79, 30} the ball 13 is thrown away on 0, then 37 matches further along
// the same walk, passes 79 and 30, and sets 0x8. In {25, 0, 13, 30} the walk is already past 13,
// so only the second filter draws for it.
TEST_F(Sena, FiltersAndCovering) {
    // sena = 1, 13, 25, 37, 49, 61
    const struct {
        const char* name;
        uint32_t bet;
        uint16_t maskBefore;
        std::vector<int32_t> draws;
        uint32_t lastSena, mask;
        // Several cases end with the same ball and mask, and only this list shows which filter
        // threw the ball away.
        std::vector<Call> calls;
    } cases[] = {
        {"ball 75 covers nothing", 1, 0, {75}, 75, 0, {kBall}},
        {"first filter redraws below 80 - bet",
         1,
         0,
         {25, 78, 75},
         75,
         0,
         {kBall, kPercent, kBall}},
        {"second filter redraws below 30 with nothing covered",
         1,
         0,
         {25, 79, 29, 75},
         75,
         0,
         {kBall, kPercent, kPercent, kBall}},
        {"a ball that survives both filters covers its number",
         1,
         0,
         {25, 79, 30},
         25,
         0x4,
         {kBall, kPercent, kPercent}},
        {"bet 10: first filter redraws below 70",
         10,
         0,
         {25, 69, 75},
         75,
         0,
         {kBall, kPercent, kBall}},
        {"bet 10: 70 survives the first filter",
         10,
         0,
         {25, 70, 30},
         25,
         0x4,
         {kBall, kPercent, kPercent}},
        {"second filter redraws below 94 once a number is covered",
         1,
         0x1,
         {25, 79, 93, 75},
         75,
         0x1,
         {kBall, kPercent, kPercent, kBall}},
        {"94 survives the second filter",
         1,
         0x1,
         {25, 79, 94},
         25,
         0x5,
         {kBall, kPercent, kPercent}},
        {"a covered number passes only the first filter and changes nothing",
         1,
         0x4,
         {25, 79},
         25,
         0x4,
         {kBall, kPercent}},
        {"first filter: a new ball equal to a later number is examined again",
         1,
         0,
         {13, 0, 37, 79, 30},
         37,
         0x8,
         {kBall, kPercent, kBall, kPercent, kPercent}},
        {"first filter: an earlier number is not examined again",
         1,
         0,
         {25, 0, 13, 30},
         13,
         0x2,
         {kBall, kPercent, kBall, kPercent}},
        {"second filter: a new ball equal to a later number is examined again",
         1,
         0,
         {25, 79, 0, 61, 30},
         61,
         0x20,
         {kBall, kPercent, kPercent, kBall, kPercent}},
    };
    // The values come in pairs on either side of a limit: at bet 1 the first filter redraws on 78
    // and keeps on 79, at bet 10 it redraws on 69 and keeps on 70.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshEngine();
        initEngine();
        setLinesAndBet(25, c.bet);
        data().senaMask = c.maskBefore;
        spin(c.draws);
        EXPECT_EQ(slot->getLastSenaNumber(), c.lastSena);
        EXPECT_EQ(slot->getSenaMask(), c.mask);
        EXPECT_EQ(slot->getSenaPrize(), 0u);
        EXPECT_EQ(senaCalls(), c.calls);
    }
}

// 0x1f leaves only the sixth number, 61, uncovered. The ball 61 passes the first filter on 79 and
// the second on 94, the limit once something is covered. The last six draws are the new card,
// which makes nine draws in all.
TEST_F(Sena, TheSixthNumberPaysAndDrawsNewNumbers) {
    initEngine();
    data().senaMask = 0x1f;
    const uint32_t credit = slot->getCredit();
    spin({61, 79, 94, 10, 22, 34, 46, 58, 70});
    EXPECT_EQ(slot->getSenaPrize(), 20000u);
    EXPECT_EQ(slot->countSena, 1);
    EXPECT_EQ(slot->creditOutSena, 20000);
    EXPECT_EQ(slot->getCreditOut(), 20000);
    // The price is 25 lines at bet 1, and the prize is added in the same spin.
    EXPECT_EQ(slot->getCredit(), credit - 25 + 20000);
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{10, 22, 34, 46, 58, 70}));
    EXPECT_EQ(slot->getCompletedSena(), kSena) << "the award shows the card it completed";
    EXPECT_EQ(slot->getSenaMask(), 0u);
    EXPECT_EQ(slot->getLastSenaNumber(), 61u);
    const std::vector<Call> calls = senaCalls();
    ASSERT_EQ(calls.size(), 9u);
    // The new card's draws begin at index 3, after the ball and its two percentages. The requested
    // bounds are 1 and 11, 13 and 23, up to 61 and 71, so the bands never overlap and a drawn card
    // has no duplicates.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(calls[3 + k], (Call{12 * k + 1, 12 * k + 11})) << "band " << k;
    EXPECT_EQ(storedOr("SENA6"), 70);
    EXPECT_EQ(storedOr("SENAMASK"), 0);

    // 24 lines: no ball, no prize, the completing ball still shown.
    setLinesAndBet(24, 1);
    // The lottery runs on 25 lines only, so no sena draws are queued here.
    spin({});
    EXPECT_EQ(slot->getSenaPrize(), 0u);
    EXPECT_EQ(slot->getLastSenaNumber(), 61u);
    EXPECT_TRUE(senaCalls().empty());
}

// The covering goes on over the card's numbers after the one that completed it, now on the new
// card. A drawn card never holds the same ball again after that number (each number has its own
// band), so the first number is set by hand here.
TEST_F(Sena, TheNumbersAfterTheCompletingOneAreCoveredOnTheNewCard) {
    // 14 lies outside the first band, so it can stand first on this card and still turn up second
    // on the next one.
    const SenaNumbers card = {14, 13, 25, 37, 49, 61};
    initEngine();
    data().sena = card;
    // 0x3e is every number except the first, so the ball 14 completes the card at index 0 and five
    // indexes are still to be walked.
    data().senaMask = 0x3e;
    spin({14, 79, 94, 1, 14, 25, 37, 49, 61});
    EXPECT_EQ(slot->getSenaPrize(), 20000u);
    EXPECT_EQ(slot->getCompletedSena(), card);
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{1, 14, 25, 37, 49, 61}));
    // The walk goes on at index 1, where the new card holds 14, and sets bit 1. Compared with the
    // old card, which has 13 there, the mask would stay 0.
    EXPECT_EQ(slot->getSenaMask(), 0x2u) << "14 covered on the new card, after its first number";
    EXPECT_EQ(slot->getLastSenaNumber(), 14u);
}

// With 0x3 covered, the first free number is the third, 25. The ball 75 is still drawn but gets
// replaced, and no percentages are queued because the forced ball skips both filters. The second
// spin keeps its 75, which shows the switch was used up.
TEST_F(Sena, DebugSenaCoversTheFirstUncoveredNumberOnce) {
    initEngine();
    data().senaMask = 0x3;
    slot->setDebugSena(true);
    spin({75});
    EXPECT_EQ(slot->getLastSenaNumber(), 25u);
    EXPECT_EQ(slot->getSenaMask(), 0x7u);
    EXPECT_FALSE(SlotTestAccess::debugSena(*slot));
    spin({75});
    EXPECT_EQ(slot->getLastSenaNumber(), 75u);
    EXPECT_EQ(slot->getSenaMask(), 0x7u);
}

// A spin without the lottery must not use up the switch. It waits for the next spin on 25 lines,
// where it covers the card's first number, 1.
TEST_F(Sena, DebugSenaSurvivesSpinsOnFewerLines) {
    initEngine();
    slot->setDebugSena(true);
    setLinesAndBet(24, 1);
    spin({});
    EXPECT_TRUE(SlotTestAccess::debugSena(*slot));
    EXPECT_EQ(slot->getSenaMask(), 0u);
    setLinesAndBet(25, 1);
    spin({75});
    EXPECT_EQ(slot->getSenaMask(), 0x1u);
    EXPECT_EQ(slot->getLastSenaNumber(), 1u);
}

class BadLuck : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // rebuild leaves an engine that is not initialised, so initEngine has to follow it.
        rebuild(SlotSwitches{.useBadLuck = true});
        initEngine();
    }
    void losingSpin() {
        queueSpin(kLosing, true);
        ASSERT_EQ(slot->play(), 0);
    }
};

// At bet 1 the sixth, seventh and eighth losing spins in a row give back 50, 100 and 500. The
// eighth also sets the count back to 0, so the ninth counts as 1 and refunds nothing.
TEST_F(BadLuck, RefundsOnTheSixthSeventhAndEighthLosingSpin) {
    const uint32_t refunds[] = {0, 0, 0, 0, 0, 50, 100, 500, 0};
    const int32_t counts[] = {1, 2, 3, 4, 5, 6, 7, 0, 1};
    int64_t credit = slot->getCredit();
    for (int n = 0; n < 9; ++n) {
        losingSpin();
        // Without the cast, 0 - 25 would be computed unsigned and wrap to 4294967271 before being
        // added to the credit.
        credit += int64_t(refunds[n]) - 25;
        EXPECT_EQ(slot->getBadLuckPrize(), refunds[n]) << "spin " << n + 1;
        EXPECT_EQ(slot->getBadLuckCount(), counts[n]) << "spin " << n + 1;
        EXPECT_EQ(slot->getCredit(), uint32_t(credit)) << "spin " << n + 1;
    }
    EXPECT_EQ(slot->getCreditOut(), 0) << "the refund is not a payout";
    EXPECT_EQ(storedOr("BADLUCK"), 1);
}

TEST_F(BadLuck, ASpinOnTwentyLinesNeitherCountsNorBreaksTheStreak) {
    for (int n = 0; n < 3; ++n)
        losingSpin();
    // The count stays at 3 through this spin, so the three losing spins after it reach 6 and bring
    // the refund of 50.
    setLinesAndBet(20, 1);
    losingSpin();
    EXPECT_EQ(slot->getBadLuckCount(), 3);
    EXPECT_EQ(slot->getBadLuckPrize(), 0u);
    setLinesAndBet(25, 1);
    for (int n = 0; n < 3; ++n)
        losingSpin();
    EXPECT_EQ(slot->getBadLuckPrize(), 50u);
}

// Both halves stop at five losing spins, one short of the first refund. If the sixth spin were
// counted as a loss, it would show a count of 6 and a prize of 50.
TEST_F(BadLuck, APrizeOrABonusResetsTheStreak) {
    for (int n = 0; n < 5; ++n)
        losingSpin();
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getBadLuckCount(), 0);
    EXPECT_EQ(slot->getBadLuckPrize(), 0u);

    for (int n = 0; n < 5; ++n)
        losingSpin();
    queueSpin(grid("81010 83232 80101"));  // a column of 8: bonus 5, no prize
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS5);
    EXPECT_EQ(slot->getBadLuckCount(), 0);
    EXPECT_EQ(slot->getBadLuckPrize(), 0u);
}

// This uses the Sena fixture because it leaves the switches at their defaults. Six losing spins
// are the fewest that would bring a refund with the switch on.
TEST_F(Sena, BadLuckIsOffAsBuilt) {
    initEngine();
    for (int n = 0; n < 6; ++n)
        spin({75});
    EXPECT_EQ(slot->getBadLuckPrize(), 0u);
    EXPECT_EQ(slot->getBadLuckCount(), 0);
}

}  // namespace
}  // namespace selva::test
