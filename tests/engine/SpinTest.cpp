// One spin from end to end: refusals, the price and the jackpot feed, the re-draw rule, the
// draw limit, the forcing switches, the first-spin log line and the saturating credit.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using Spin = EngineTest;
using Call = ScriptedRandom::Call;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
const SlotGrid kFiveNines = grid("01010 99999 10101");

// What a refused spin must leave alone.
struct Snapshot {
    uint32_t credit, jackpot1, jackpot2, hands;
    int64_t creditIn;
    SlotState state;
    std::string icons;
    uint64_t writes;
    std::size_t draws, logLines;
};

class Refusal : public EngineTest {
protected:
    Snapshot snapshot() {
        return {slot->getCredit(),
                data().jackpot1,
                data().jackpot2,
                slot->hands,
                slot->getCreditIn(),
                slot->getState(),
                describe(slot->getSlotIcons()),
                settings.writeCount(),
                random.calls.size(),
                log.lines.size()};
    }
    void expectUnchanged(const Snapshot& before) {
        const Snapshot after = snapshot();
        EXPECT_EQ(after.credit, before.credit);
        EXPECT_EQ(after.jackpot1, before.jackpot1);
        EXPECT_EQ(after.jackpot2, before.jackpot2);
        EXPECT_EQ(after.hands, before.hands);
        EXPECT_EQ(after.creditIn, before.creditIn);
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.icons, before.icons);
        EXPECT_EQ(after.writes, before.writes);
        EXPECT_EQ(after.draws, before.draws);
        EXPECT_EQ(after.logLines, before.logLines);
    }
};

// The refusals in the order they are tested: each case also breaks the rules after it (not
// initialised with no credit, a bonus state with too little credit), so the first one wins.
TEST_F(Refusal, ComeInOrderAndChangeNothing) {
    const struct {
        const char* what;
        bool initialised;
        SlotState state;
        uint32_t lines, bet, credit;
        int32_t result;
    } cases[] = {
        {"not initialised, credit 0", false, SlotState::BET, 25, 1, 0, -1},
        {"bonus 2, credit 3", true, SlotState::BONUS2, 25, 1, 3, -2},
        {"credit one below the price", true, SlotState::BET, 25, 4, 99, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.initialised) {
            initEngine();
            data().state = c.state;
            setLinesAndBet(c.lines, c.bet);
            slot->debugCredit(c.credit);
        }
        const Snapshot before = snapshot();
        EXPECT_EQ(slot->play(), c.result);
        expectUnchanged(before);
        freshEngine();
    }
}

TEST_F(Spin, CreditEqualToThePricePlays) {
    initEngine();
    setLinesAndBet(25, 4);
    slot->debugCredit(100);
    queueSpin(kLosing, true);
    EXPECT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getCredit(), 0u);
}

TEST_F(Spin, TakesThePriceFeedsTheJackpotsCountsAndSaves) {
    initEngine();
    setLinesAndBet(25, 3);
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->hands, 1u);
    EXPECT_EQ(slot->getCreditIn(), 75);
    EXPECT_EQ(data().jackpot1, SlotDefs::JACKPOT1_MIN + 75);
    EXPECT_EQ(data().jackpot2, SlotDefs::JACKPOT2_MIN + 75);
    EXPECT_EQ(slot->getCredit(), 10000u - 75 + 450);
    EXPECT_EQ(slot->getCreditOut(), 450);
    EXPECT_EQ(slot->creditOutSlot, 450);
    EXPECT_EQ(settings.writeCount(), 1u);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(10000 - 75 + 450));

    // The next, losing spin clears the last spin's results.
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getSlotPrize(), 0u);
    EXPECT_EQ(slot->getLinePrizeMask(), 0u);
    EXPECT_EQ(slot->getIconPrizeMask(), 0u);
    EXPECT_EQ(slot->hands, 2u);
    EXPECT_EQ(slot->getCreditIn(), 150);
}

// The losing-grid draw r is compared with the re-draw percentage b: r = b - 1 draws again,
// r = b keeps the losing grid. b is the base plus the adjustment for the credit left after the
// price was taken.
TEST_F(Spin, LosingGridRedrawPercentageByCreditBand) {
    const struct {
        uint32_t lines, bet, creditAfterPrice;
        int32_t percent;
    } cases[] = {
        {25, 1, 0, 44},     {25, 1, 999, 44},     {25, 1, 1000, 39},  {25, 1, 2999, 39},
        {25, 1, 3000, 36},  {25, 1, 19999, 36},   {25, 1, 20000, 33}, {25, 1, 29999, 33},
        {25, 1, 30000, 31}, {25, 1, 5000000, 31}, {25, 2, 10000, 18}, {25, 10, 10000, 34},
        {25, 10, 500, 42},  {24, 10, 10000, 36},  {1, 1, 10000, 36},  {20, 5, 25000, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, bet " + std::to_string(c.bet) +
                     ", credit " + std::to_string(c.creditAfterPrice));
        freshEngine();
        initEngine();
        setLinesAndBet(c.lines, c.bet);
        const uint32_t price = c.lines * c.bet;
        const bool sena = c.lines == 25;

        // r = b - 1: the losing grid is thrown away and the winning one after it is kept.
        slot->debugCredit(c.creditAfterPrice + price);
        queueGrid(random, kLosing);
        random.push(c.percent - 1);
        queueGrid(random, kMiddleThrees);
        if (sena) random.push(kNoSenaBall);
        ASSERT_EQ(slot->play(), 0);
        EXPECT_EQ(describe(slot->getSlotIcons()), describe(kMiddleThrees));
        ASSERT_GE(random.calls.size(), 31u);
        EXPECT_EQ(random.calls[15], (Call{0, 100}));

        // r = b: the losing grid is kept.
        slot->debugCredit(c.creditAfterPrice + price);
        random.calls.clear();
        queueGrid(random, kLosing);
        random.push(c.percent);
        if (sena) random.push(kNoSenaBall);
        ASSERT_EQ(slot->play(), 0);
        EXPECT_EQ(describe(slot->getSlotIcons()), describe(kLosing));
        EXPECT_EQ(random.calls.size(), sena ? 17u : 16u);
    }
}

TEST_F(Spin, DifficultLoggedOnceWithTheBasePercentage) {
    const struct {
        uint32_t lines, bet;
        const char* line;
    } cases[] = {{25, 1, "Difficult: 36"},
                 {25, 5, "Difficult: 24"},
                 {25, 2, "Difficult: 18"},
                 {25, 10, "Difficult: 34"},
                 {24, 10, "Difficult: 36"}};
    for (const auto& c : cases) {
        freshEngine();
        initEngine();
        setLinesAndBet(c.lines, c.bet);
        queueSpin(kColumns);
        queueSpin(kColumns);
        ASSERT_EQ(slot->play(), 0);
        ASSERT_EQ(slot->play(), 0);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
        EXPECT_FALSE(SlotTestAccess::showDifficult(*slot));
    }
}

// A forced state that never comes: 10,001 grids are drawn and the last one is shown.
TEST_F(Spin, DrawLimitEndsAForcedStateThatNeverComes) {
    initEngine();
    slot->setDebugState(SlotState::BONUS4, false);
    const uint64_t drawsBefore = slot->gridDraws;
    for (int n = 0; n < 10000; ++n)
        queueGrid(random, kColumns);
    queueGrid(random, kLosing);  // the 10,001st grid: accepted though it is not bonus 4
    random.push(kNoSenaBall);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->gridDraws - drawsBefore, 10001u);
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(kLosing));
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(random.calls.size(), 10001u * 15 + 1);
    EXPECT_EQ(SlotTestAccess::debugState(*slot), SlotState::BET);
}

// A losing grid that is always thrown away: the limit also ends the re-draw rule.
TEST_F(Spin, DrawLimitEndsTheLosingGridRedraws) {
    initEngine();
    setLinesAndBet(1, 1);
    for (int n = 0; n < 10001; ++n) {
        queueGrid(random, kLosing);
        random.push(0);  // always below the re-draw percentage
    }
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(random.calls.size(), 10001u * 16);
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(kLosing));
}

TEST_F(Spin, ForcedStateIsDrawnUntilItComesAndLastsOneSpin) {
    initEngine();
    setLinesAndBet(1, 1);
    slot->setDebugState(SlotState::BONUS1, false);
    queueGrid(random, kLosing);  // not bonus 1: drawn again, without a losing-grid draw
    queueGrid(random, grid("01010 55511 10101"));  // bonus 4, not bonus 1
    queueGrid(random, grid("01010 77711 10101"));
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getState(), SlotState::BONUS1);
    EXPECT_EQ(random.calls.size(), 45u);
    EXPECT_EQ(SlotTestAccess::debugState(*slot), SlotState::BET);

    data().state = SlotState::BET;
    queueSpin(kColumns, true);  // losing on one line, and kept: no forcing any more
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getState(), SlotState::BET);
}

TEST_F(Spin, ForcedJackpotDrawsUntilAJackpotWhenTheJackpotIsOn) {
    initEngine();
    setLinesAndBet(25, 2);
    slot->setDebugState(SlotState::BET, true);
    queueGrid(random, kColumns);  // a win without a jackpot: drawn again
    queueSpin(kFiveNines);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(kFiveNines));
    EXPECT_EQ(slot->getJackpot1Prize(), (SlotDefs::JACKPOT1_MIN + 50) / 100);
    EXPECT_FALSE(SlotTestAccess::debugJackpot(*slot));
}

TEST_F(Spin, ForcedJackpotHasNoEffectWhenTheJackpotIsOff) {
    for (uint32_t lines : {25u, 24u}) {
        freshEngine();
        initEngine();
        setLinesAndBet(lines, lines == 25 ? 1 : 2);
        slot->setDebugState(SlotState::BET, true);
        queueSpin(kColumns);
        ASSERT_EQ(slot->play(), 0);
        EXPECT_EQ(describe(slot->getSlotIcons()), describe(kColumns)) << lines << " lines";
        EXPECT_FALSE(SlotTestAccess::debugJackpot(*slot));
    }
}

TEST_F(Spin, SetDebugStateIgnoresBonusThreeButAlwaysSetsTheJackpotFlag) {
    initEngine();
    slot->setDebugState(SlotState::BONUS4, false);
    slot->setDebugState(SlotState::BONUS3, true);
    EXPECT_EQ(SlotTestAccess::debugState(*slot), SlotState::BONUS4);
    EXPECT_TRUE(SlotTestAccess::debugJackpot(*slot));
    slot->setDebugState(SlotState::BET, false);
    EXPECT_EQ(SlotTestAccess::debugState(*slot), SlotState::BET);
    EXPECT_FALSE(SlotTestAccess::debugJackpot(*slot));
}

TEST_F(Spin, PrizesSaturateTheCredit) {
    initEngine();
    slot->debugCredit(kMax);
    queueSpin(kColumns);  // 150 back on a price of 25
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getCredit(), kMax);
    EXPECT_EQ(storedOr("PCREDIT"), -1);
}

TEST_F(Spin, JackpotFeedingSaturates) {
    initEngine();
    data().jackpot1 = kMax - 10;
    data().jackpot2 = kMax - 24;
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(data().jackpot1, kMax);
    EXPECT_EQ(data().jackpot2, kMax);
}

TEST_F(Spin, JackpotWonFromASaturatedJackpotAndItsPrizeSaturateTheCredit) {
    initEngine();
    setLinesAndBet(25, 2);
    data().jackpot1 = kMax - 10;
    slot->debugCredit(kMax - 1000);
    queueSpin(kFiveNines);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(slot->getJackpot1Prize(), kMax / 100);
    EXPECT_EQ(data().jackpot1, SlotDefs::JACKPOT1_MIN);
    EXPECT_EQ(slot->getCredit(), kMax);
}

}  // namespace
}  // namespace selva::test
