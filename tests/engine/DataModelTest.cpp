// The engine's record, its start-up defaults, its accessors and the bet and line controls.
#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using DataModel = EngineTest;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// SetUp builds the engine but does not call init, so these are the values from before init. The
// empty call list at the end shows that construction draws no random number.
TEST_F(DataModel, ConstructionLeavesEverythingZeroAndTheSwitchesAsBuilt) {
    const SlotData& d = data();
    EXPECT_EQ(d.credit, 0u);
    EXPECT_EQ(d.lines, 0u);
    EXPECT_EQ(d.bet, 0u);
    EXPECT_EQ(d.state, SlotState::BET);
    EXPECT_EQ(d.bonusValues, BonusBoard{});
    EXPECT_EQ(d.slot, SlotGrid{});
    EXPECT_EQ(d.sena, SenaNumbers{});
    EXPECT_FALSE(SlotTestAccess::initialized(*slot));
    EXPECT_TRUE(SlotTestAccess::useDice(*slot));
    EXPECT_TRUE(SlotTestAccess::useSena(*slot));
    EXPECT_FALSE(SlotTestAccess::useBadLuck(*slot));
    EXPECT_FALSE(slot->simulator);
    EXPECT_TRUE(SlotTestAccess::showDifficult(*slot));
    EXPECT_EQ(SlotTestAccess::debugState(*slot), SlotState::BET);
    // The weights add up to 113, the exclusive upper bound of a symbol draw. The fixture's
    // kFirstDraw and kLastDraw tables are derived from the same ten numbers, so a change here has
    // to be made there too.
    const int32_t weights[10] = {24, 22, 19, 15, 13, 4, 4, 4, 4, 4};
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(SlotTestAccess::iconFrequence(*slot, s), weights[s]) << s;
    EXPECT_TRUE(random.calls.empty());
}

TEST_F(DataModel, InitSetsTheDefaultsAndDrawsSenaThenGrid) {
    const SlotGrid first = grid("98765 43210 01234");
    // The script is answered in the order it was pushed, so the sena numbers must be queued before
    // the grid.
    for (uint8_t n : SenaNumbers{10, 22, 34, 46, 58, 70})
        random.push(n);  // top of each band
    queueGrid(random, first);
    // init is called directly because initEngine clears the recorded calls, which are checked
    // below.
    EXPECT_EQ(slot->init(), 0);

    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(slot->getLines(), 25u);
    EXPECT_EQ(slot->getBet(), 1u);
    EXPECT_EQ(slot->getBetPrice(), 25u);
    EXPECT_EQ(slot->getJackpot1(), 200000u);
    EXPECT_EQ(slot->getJackpot2(), 100000u);
    // The record keeps jackpots in hundredths of a credit while the accessors return whole
    // credits, so both are checked.
    EXPECT_EQ(data().jackpot1, SlotDefs::JACKPOT1_MIN);
    EXPECT_EQ(data().jackpot2, SlotDefs::JACKPOT2_MIN);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getSlotPrize(), 0u);
    EXPECT_EQ(slot->getBonusPrize(), 0u);
    EXPECT_EQ(slot->getBonusMultiplier(), 0u);
    EXPECT_EQ(slot->getBadLuckCount(), 0);
    EXPECT_EQ(slot->getSenaMask(), 0u);
    EXPECT_EQ(slot->getLastSenaNumber(), 0u);
    EXPECT_EQ(data().lastDailyCredit, uint32_t(kStartTime));
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{10, 22, 34, 46, 58, 70}));
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(first));

    // Six sena draws, one per band, then the 15 symbol draws of the grid.
    ASSERT_EQ(random.calls.size(), 21u);
    for (int k = 0; k < 6; ++k) {
        // The upper bound is exclusive: band 0 is range(1, 11) and yields 1 to 10, band 5 is
        // range(61, 71) and yields 61 to 70.
        EXPECT_EQ(random.calls[k], (ScriptedRandom::Call{12 * k + 1, 12 * k + 11})) << "band " << k;
    }
    for (int n = 6; n < 21; ++n)
        EXPECT_TRUE(isSymbolDraw(random.calls[n])) << "call " << n;
}

// Every draw value maps to the symbol whose running weight sum first exceeds it.
TEST_F(DataModel, SymbolDrawBoundaries) {
    initEngine();
    // Below 25 lines there is no sena ball to script, so a spin here takes 15 symbol draws and the
    // losing-grid draw.
    setLinesAndBet(1, 1);
    // One grid built from the highest draw of each symbol, then one from the lowest.
    const SlotGrid high = grid("01234 56789 01234");
    // Both ends of a symbol's interval must give the same grid. Symbol 1 covers draws 24 to 45, so
    // an off-by-one in the weight sums would turn 24 into symbol 0 or 45 into symbol 2.
    for (bool highDraws : {true, false}) {
        queueGrid(random, high, highDraws);
        random.push(99);  // a losing grid on one line: kept
        ASSERT_EQ(slot->play(), 0);
        EXPECT_EQ(describe(slot->getSlotIcons()), describe(high)) << (highDraws ? "high" : "low");
    }
}

TEST_F(DataModel, JackpotAccessorsTruncateToWholeCredits) {
    initEngine();
    // 20000099 hundredths are 200000.99 credits, which rounding would show as 200001.
    data().jackpot1 = 20000099;
    data().jackpot2 = 10000199;
    EXPECT_EQ(slot->getJackpot1(), 200000u);
    EXPECT_EQ(slot->getJackpot2(), 100001u);
}

TEST_F(DataModel, JackpotPrizeAccessorsFollowWhichJackpotWasWon) {
    initEngine();
    // One amount serves both jackpots and payJackpot selects the accessor that reports it. With
    // payJackpot 0 both return 0 although the amount is still set.
    SlotTestAccess::jackpotWon(*slot) = 12345;
    const struct {
        uint16_t payJackpot;
        uint32_t first, second;
    } cases[] = {{0, 0, 0}, {1, 12345, 0}, {2, 0, 12345}};
    for (const auto& c : cases) {
        SlotTestAccess::payJackpot(*slot) = c.payJackpot;
        EXPECT_EQ(slot->getJackpot1Prize(), c.first) << c.payJackpot;
        EXPECT_EQ(slot->getJackpot2Prize(), c.second) << c.payJackpot;
    }
}

TEST_F(DataModel, IsJackpotOnOnlyWithAllLinesAndBetTwoOrMore) {
    initEngine();
    const struct {
        uint32_t lines, bet;
        bool on;
    } cases[] = {{25, 1, false}, {25, 2, true}, {25, 10, true}, {24, 10, false}, {1, 5, false}};
    for (const auto& c : cases) {
        // The controls only step upwards, so going from 25 lines to 24 wraps through 1 and takes
        // 24 steps, within the helper's limit of 30.
        setLinesAndBet(c.lines, c.bet);
        EXPECT_EQ(slot->isJackpotOn(), c.on) << c.lines << " lines, bet " << c.bet;
    }
}

TEST_F(DataModel, ArrayAccessorsHandOutTheEngineArraysThemselves) {
    initEngine();
    const BonusBoard* board = &slot->getBonusValues();
    const SlotGrid* icons = &slot->getSlotIcons();
    const SenaNumbers* sena = &slot->getSenaNumbers();
    EXPECT_EQ(board, &data().bonusValues);
    // A spin into bonus 4 and its pick rewrite the board in place.
    setLinesAndBet(1, 1);
    // Five 5 on payline 0 start bonus 4. The grid is not a losing one and one line takes no ball,
    // so the 15 symbol draws are the whole script.
    queueGrid(random, grid("01010 55555 10101"));
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS4);
    random.push(0);
    ASSERT_EQ(slot->bonus4Pick(), 0);
    // Read through the pointer taken before the spin, so the pick must have written to the same
    // array.
    EXPECT_EQ((*board)[0], 100);
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    // A caller may hold these references across spins and bonus picks, so the engine has to refill
    // its arrays rather than replace them.
    EXPECT_EQ(board, &slot->getBonusValues());
    EXPECT_EQ(icons, &slot->getSlotIcons());
    EXPECT_EQ(sena, &slot->getSenaNumbers());
}

// Lines outside 1 to 25 become 25, but a bet outside 1 to 10 becomes 1. So 26 x 3 is priced as 25
// x 3 = 75, and 7 x 11 as 7 x 1 = 7.
TEST_F(DataModel, BetPriceBringsLinesAndBetIntoRange) {
    initEngine();
    const struct {
        uint16_t lines, bet;
        uint32_t lines2, bet2, price;
    } cases[] = {{0, 1, 25, 1, 25}, {26, 3, 25, 3, 75}, {1, 0, 1, 1, 1},
                 {7, 11, 7, 1, 7},  {0, 0, 25, 1, 25},  {25, 10, 25, 10, 250}};
    for (const auto& c : cases) {
        // Written straight into the record because lineUp and betUp wrap and cannot reach
        // out-of-range values.
        data().lines = c.lines;
        data().bet = c.bet;
        EXPECT_EQ(slot->getBetPrice(), c.price) << c.lines << " x " << c.bet;
        EXPECT_EQ(slot->getLines(), c.lines2);
        EXPECT_EQ(slot->getBet(), c.bet2);
    }
}

// The fixture's setLinesAndBet depends on this wrap: its 30 steps cover a full cycle of 25 lines
// or 10 bets, so each valid value can be reached from any other.
TEST_F(DataModel, BetUpAndLineUpStepOneAtATimeAndWrap) {
    initEngine();
    setLinesAndBet(1, 1);
    for (uint32_t expected = 2; expected <= 10; ++expected) {
        slot->betUp();
        EXPECT_EQ(slot->getBet(), expected);
    }
    slot->betUp();
    EXPECT_EQ(slot->getBet(), 1u);
    for (uint32_t expected = 2; expected <= 25; ++expected) {
        slot->lineUp();
        EXPECT_EQ(slot->getLines(), expected);
    }
    slot->lineUp();
    EXPECT_EQ(slot->getLines(), 1u);
}

TEST_F(DataModel, BetUpAndLineUpDoNothingInABonus) {
    initEngine();
    // Bet 10 is the wrap point, so a step that slipped through would show as bet 1, and as 11
    // lines.
    setLinesAndBet(10, 10);
    for (SlotState state : {SlotState::BONUS1, SlotState::BONUS3, SlotState::BONUS6}) {
        data().state = state;
        slot->betUp();
        slot->lineUp();
        EXPECT_EQ(slot->getBet(), 10u);
        EXPECT_EQ(slot->getLines(), 10u);
    }
}

TEST_F(DataModel, AddCreditAndDebugCreditChangeCreditAtOnceWithoutSaving) {
    initEngine();
    slot->addCredit(500);
    EXPECT_EQ(slot->getCredit(), 10500u);
    slot->debugCredit(7);
    EXPECT_EQ(slot->getCredit(), 7u);
    // The count starts with the engine, so it also shows that init on an empty store writes
    // nothing.
    EXPECT_EQ(settings.writeCount(), 0u);
    EXPECT_FALSE(settings.get("PCREDIT").has_value());
}

TEST_F(DataModel, AddCreditSaturatesInsteadOfWrapping) {
    initEngine();
    const struct {
        // The sums land exactly on the maximum, one past it, far past it and one short of it.
        // Unsigned arithmetic would wrap kMax - 10 + 11 to 0, and kMax + kMax to kMax - 1.
        uint32_t credit, add, expected;
    } cases[] = {
        {kMax - 10, 10, kMax}, {kMax - 10, 11, kMax}, {kMax, kMax, kMax}, {kMax - 10, 9, kMax - 1}};
    for (const auto& c : cases) {
        // debugCredit replaces the balance instead of adding to it, so no case depends on the one
        // before.
        slot->debugCredit(c.credit);
        slot->addCredit(c.add);
        EXPECT_EQ(slot->getCredit(), c.expected) << c.credit << " + " << c.add;
    }
}

// Asked without init, so the value does not depend on the start-up defaults.
TEST_F(DataModel, SenaValueIsTwentyThousand) {
    EXPECT_EQ(slot->getSenaValue(), 20000u);
}

}  // namespace
}  // namespace selva::test
