// The simulation mode's pass loop: its end, its bet, the bonus choices and the credit top-up.
#include <gtest/gtest.h>

#include <string>

#include "engine/FastRandom.h"
#include "engine/SimulationPass.h"
#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

// The tests start from an initialised engine and usually put it into a state by writing data()
// directly, then run single passes with scripted draws.
class SimulationPassTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        initEngine();
    }
};

// The end is tested as "at or past the target", so a count that has overshot also stops the run.
// The check comes before anything else in the pass: nothing is drawn or saved.
TEST_F(SimulationPassTest, FinishedAtOnceWhenTheHandsReachTheTarget) {
    for (uint32_t hands : {100u, 101u}) {
        slot->hands = hands;
        EXPECT_EQ(simulationPass(*slot, 100), PassResult::Finished) << hands;
        EXPECT_EQ(slot->hands, hands);
    }
    EXPECT_TRUE(random.calls.empty());
    EXPECT_EQ(settings.writeCount(), 0u);
}

// The bet runs from 1 to 10 and wraps, so nine steps up equal one step down: 5 goes through 10 and
// 1 to end at 4, and 1 ends at 10.
TEST_F(SimulationPassTest, BetStepsNineTimes) {
    const struct { uint32_t before, after; } cases[] = {{1, 10}, {2, 1}, {10, 9}, {5, 4}};
    for (const auto& c : cases) {
        setLinesAndBet(25, c.before);
        prepareSimulationBet(*slot);
        EXPECT_EQ(slot->getBet(), c.after) << c.before;
        EXPECT_EQ(slot->getLines(), 25u);
    }
    data().state = SlotState::BONUS4;
    prepareSimulationBet(*slot);
    EXPECT_EQ(slot->getBet(), 4u) << "no change in a bonus";
}

// The bonus takes a pass of its own. The hands stay at 0 after it and rise only with the spin in
// the second pass, so a run needs more passes than hands.
TEST_F(SimulationPassTest, APendingBonusIsFinishedBeforeTheNextSpin) {
    data().state = SlotState::BONUS4;
    data().bonusMultiplier = 1;
    random.push(0);
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->countBonus4, 1);
    EXPECT_EQ(slot->hands, 0u);
    queueSpin(kColumns);
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->hands, 1u);
}

// The fields are picked from index 0 upwards, one draw for each pick. The draws 0, 1 and 7 give
// 10, 20 and the bad sun, stored as -1, which ends the game at the third pick.
TEST_F(SimulationPassTest, SunsArePickedInIncreasingOrderUntilTheGameEnds) {
    data().state = SlotState::BONUS1;
    data().bonusMultiplier = 1;
    random.push({0, 1, 7});  // 10, 20, the bad sun
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    BonusBoard expected{};
    expected[0] = 10;
    expected[1] = 20;
    expected[2] = -1;
    EXPECT_EQ(slot->getBonusValues(), expected);
    EXPECT_EQ(slot->getState(), SlotState::BET);

    data().state = SlotState::BONUS1;
    // The values of the first game are still on the board, and this one has to start with every
    // field unpicked.
    data().bonusValues.fill(0);
    for (int n = 0; n < 11; ++n)
        random.push(3);
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getBonusValues()[10], 100);
    EXPECT_EQ(slot->getBonusValues()[11], 0) << "the eleventh pick ends the game";
    EXPECT_EQ(slot->getState(), SlotState::BET);
}

// Frogs are counted from 0, so frog 2 gets the third of the five draws. A 4 there leads to the
// second stage, which draws five values of its own within the same pass. A 2 pays 100 in the first
// stage and 250 in the second.
TEST_F(SimulationPassTest, FrogTwoInBothStages) {
    data().state = SlotState::BONUS2;
    data().bonusMultiplier = 1;
    random.push({0, 1, 4, 3, 4});  // frog 2 hides 4: the second stage
    random.push({0, 1, 2, 3, 4});  // frog 2 hides 2 there: 250
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->countBonus2, 1);
    EXPECT_EQ(slot->countBonus3, 1);
    EXPECT_EQ(slot->getBonusPrize(), 250u);

    data().state = SlotState::BONUS2;
    random.push({0, 1, 2, 3, 4});  // frog 2 hides 2: 100, no second stage
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getBonusPrize(), 100u);
    // The count is still 1 from the first half, so no second stage was played this time.
    EXPECT_EQ(slot->countBonus3, 1);
}

// Only a bonus left unfinished before the run starts in bonus 3 (a bonus 2 pick plays the
// second stage in the same pass). Doing nothing there would never end the run, so the pass
// picks frog 2 as the bonus 2 pass does.
TEST_F(SimulationPassTest, BonusThreeLeftUnfinishedIsPlayedWithFrogTwo) {
    data().state = SlotState::BONUS3;
    data().bonusMultiplier = 1;
    random.push({0, 1, 2, 3, 4});  // frog 2 hides 2 in the second stage: 250
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->countBonus3, 1);
    EXPECT_EQ(slot->getBonusPrize(), 250u);
}

// Play refuses an engine that is not initialised, and more credit would not help. The pass must
// report this, or a loop that runs while it gets Continue would not end.
TEST_F(SimulationPassTest, ARefusalOtherThanCreditFailsThePass) {
    rebuild({});  // never initialised
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::PlayFailed);
}

// At 24 the price of 25 is not covered, so 2000 is added first: 24 + 2000 - 25 + 150 = 2149. At
// exactly 25 nothing is added, and the losing spin leaves 0.
TEST_F(SimulationPassTest, TopsUpTwoThousandWhenTheCreditIsBelowThePrice) {
    slot->debugCredit(24);
    queueSpin(kColumns);
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getCredit(), 24u + 2000 - 25 + 150);

    slot->debugCredit(25);
    queueSpin(kLosing, true);
    EXPECT_EQ(simulationPass(*slot, 100), PassResult::Continue);
    EXPECT_EQ(slot->getCredit(), 0u);
}

// A whole run with the real generator, seeded with a fixed number so that it repeats exactly.
TEST(SimulationRun, PlaysExactlyTheTargetNumberOfSpins) {
    MemorySettingsStore settings;
    FixedWallClock clock;
    MemoryLog log;
    FastRandom random(7);
    Slot slot(settings, random, clock, log);
    slot.init();
    prepareSimulationBet(slot);
    ASSERT_EQ(slot.getBet(), 10u);
    PassResult result = PassResult::Continue;
    // The cap turns a run that never finishes into a failed assertion instead of a hang. It is far
    // above 3000 because bonus passes do not count as hands.
    for (int pass = 0; pass < 100000 && result == PassResult::Continue; ++pass) {
        result = simulationPass(slot, 3000);
    }
    ASSERT_EQ(result, PassResult::Finished);
    EXPECT_EQ(slot.hands, 3000u);
    EXPECT_EQ(slot.getState(), SlotState::BET);
    // Each hand costs 25 lines at bet 10, which is 250. Bonus passes and top-ups must add nothing
    // here.
    EXPECT_EQ(slot.getCreditIn(), 3000 * 250);
    // Lines logged during the run would otherwise shift the statistics away from index 0.
    log.lines.clear();
    slot.printStats();
    ASSERT_EQ(log.lines.size(), 11u);
    EXPECT_EQ(log.lines[0], "HANDS 3000");
}

}  // namespace
}  // namespace selva::test
