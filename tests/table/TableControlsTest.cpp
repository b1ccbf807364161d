// The table's controls: a refused spin, the lines control with its timed line display, the
// bet control, the maximum-bet control (also outside the betting state), the leaves and the
// jackpot labels, and Space and Return as the spin control.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

using Controls = TableFixture;

float leafOpacity(platform::Runtime& rt, int k) {
    return rt.find("LeafParent")->child(std::to_string(k))->get<platform::Image>()->tint.a;
}

TEST_F(Controls, RefusedSpinOnlyClicks) {
    enterTableWithScriptedEngine();
    slot.debugCredit(24);  // one below the price of 25 lines at bet 1
    const std::string credit = text(table().CreditPlate);
    press("SpinButton");
    EXPECT_EQ(clipCount("buttonClick"), 1);
    EXPECT_EQ(rt.audio().plays().size(), 1u);
    EXPECT_FALSE(presenting());
    EXPECT_EQ(visibleCells(), 15);
    EXPECT_EQ(text(table().CreditPlate), credit);
    EXPECT_TRUE(logLines().empty()) << "a refused spin writes no trace";
    EXPECT_EQ(slot.hands, 0u);
}

TEST_F(Controls, SpaceAndReturnPressTheSpinControl) {
    enterTableWithScriptedEngine();
    for (const char* key : {"Space", "Return"}) {
        queueSpin(kLosing, true);
        const uint32_t hands = slot.hands;
        backend.key(key);
        frames(1);
        EXPECT_EQ(slot.hands, hands + 1) << key;
        ASSERT_GT(runUntilIdle(), 0);
    }
}

TEST_F(Controls, LinesControlWrapsAndShowsThePlayedLinesForTwoSeconds) {
    enterTableWithScriptedEngine();
    const double t0 = press("BetObjects/LinechangeButton");
    EXPECT_EQ(slot.getLines(), 1u);
    EXPECT_EQ(text(table().BetLinesText), "1");
    EXPECT_EQ(text(table().BetAmountText), "1");
    EXPECT_EQ(clipCount("increaseLines"), 1);
    EXPECT_TRUE(lineVisible(0));
    for (int k = 1; k < 25; ++k)
        EXPECT_FALSE(lineVisible(k)) << k;
    EXPECT_FLOAT_EQ(leafOpacity(rt, 0), 1.0f);
    for (int k = 1; k < 25; ++k)
        EXPECT_FLOAT_EQ(leafOpacity(rt, k), 0.2f) << k;
    EXPECT_FLOAT_EQ(table().jack1->color.a, 0.4f);
    EXPECT_FLOAT_EQ(table().jack2->color.a, 0.4f);
    advanceTo(t0 + 1.9);
    EXPECT_TRUE(lineVisible(0));
    advanceTo(t0 + 2.1);
    EXPECT_FALSE(lineVisible(0));
    EXPECT_FALSE(table().lineCountdownRunning());
}

TEST_F(Controls, PressesOneSecondApartExtendOneCountdown) {
    enterTableWithScriptedEngine();
    double last = 0;
    for (int n = 0; n < 3; ++n) {
        last = press("BetObjects/LinechangeButton");
        EXPECT_TRUE(table().lineCountdownRunning());
        advanceTo(last + 1.0);
    }
    EXPECT_EQ(slot.getLines(), 3u);
    advanceTo(last + 1.9);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(lineVisible(k)) << k;
    advanceTo(last + 2.1);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(lineVisible(k)) << k;
}

TEST_F(Controls, JackpotLabelsLightOnlyAtFullLinesAndBetTwo) {
    enterTableWithScriptedEngine();
    press("BetObjects/BetChangeButton");
    EXPECT_EQ(slot.getBet(), 2u);
    EXPECT_EQ(text(table().BetText), "2");
    EXPECT_EQ(text(table().BetMultiplier), "2");
    EXPECT_EQ(text(table().BetAmountText), "50");
    EXPECT_FLOAT_EQ(table().jack1->color.a, 1.0f);
    for (int n = 0; n < 8; ++n)
        press("BetObjects/BetChangeButton");
    EXPECT_EQ(slot.getBet(), 10u);
    press("BetObjects/BetChangeButton");
    EXPECT_EQ(slot.getBet(), 1u) << "bet 10 wraps to 1";
    EXPECT_FLOAT_EQ(table().jack1->color.a, 0.4f);
    EXPECT_FLOAT_EQ(table().jack2->color.a, 0.4f);
}

// Coming back to the table with the lines and bet of a game already played, the leaves and the
// jackpot labels tell that game's bet from the first frame, not the look of a fresh one.
TEST_F(Controls, LeavesAndJackpotLabelsShowTheSavedBetOnEntry) {
    struct Case {
        int lineSteps, betSteps;  // presses from 25 lines at bet 1
        uint32_t lines;
        float jackpot;
    };
    for (const Case c : {Case{3, 0, 3, 0.4f}, Case{0, 9, 25, 1.0f}, Case{24, 9, 24, 0.4f}}) {
        rt.loadScreen("MainMenu");
        frames(1);
        Slot& engine = gameManager().slot();
        while (engine.getLines() != 25)
            engine.lineUp();
        while (engine.getBet() != 1)
            engine.betUp();
        for (int n = 0; n < c.lineSteps; ++n)
            engine.lineUp();
        for (int n = 0; n < c.betSteps; ++n)
            engine.betUp();
        ASSERT_EQ(engine.getLines(), c.lines);
        enterTable();
        for (int k = 0; k < 25; ++k)
            EXPECT_FLOAT_EQ(leafOpacity(rt, k), uint32_t(k) < c.lines ? 1.0f : 0.2f)
                << c.lines << " lines, leaf " << k;
        EXPECT_FLOAT_EQ(table().jack1->color.a, c.jackpot) << c.lines << " lines";
        EXPECT_FLOAT_EQ(table().jack2->color.a, c.jackpot) << c.lines << " lines";
    }
}

// One press, one sound: the step sounds of a raise from 1 line at bet 1 once summed to a burst at
// full scale. The lines shown are those of the raise.
TEST_F(Controls, MaxBetRaisesLinesThenBetWithOneSound) {
    enterTableWithScriptedEngine();
    const struct { uint32_t lines, bet; } cases[] = {{1, 1}, {20, 3}, {25, 10}};
    for (const auto& c : cases) {
        while (slot.getLines() != c.lines)
            slot.lineUp();
        while (slot.getBet() != c.bet)
            slot.betUp();
        rt.audio().clearPlays();
        press("BetObjects/MaxBetButton");
        EXPECT_EQ(slot.getLines(), 25u);
        EXPECT_EQ(slot.getBet(), 10u);
        EXPECT_EQ(clipCount("buttonClick"), 1);
        EXPECT_EQ(rt.audio().plays().size(), 1u) << "from " << c.lines << " lines at bet " << c.bet;
        EXPECT_EQ(text(table().BetAmountText), "250");
        EXPECT_EQ(text(table().BetLinesText), "25");
        EXPECT_EQ(text(table().BetText), "10");
    }
}

TEST_F(Controls, MaxBetOutsideTheBettingStateEndsAtOnce) {
    enterTableWithScriptedEngine();
    slot.lineUp();  // 1 line
    data(slot).state = SlotState::BONUS2;
    table().OnMaxBetClick();
    EXPECT_EQ(slot.getLines(), 1u);
    EXPECT_EQ(slot.getBet(), 1u);
    EXPECT_EQ(clipCount("buttonClick"), 1);
    EXPECT_EQ(clipCount("increaseLines") + clipCount("increaseBet"), 0);
}

TEST_F(Controls, LinesAndBetControlsOutsideTheBettingStateKeepTheirValues) {
    enterTableWithScriptedEngine();
    data(slot).state = SlotState::BONUS5;
    table().IncreaseBetLines();
    table().IncreaseBetValue();
    EXPECT_EQ(slot.getLines(), 25u);
    EXPECT_EQ(slot.getBet(), 1u);
    EXPECT_EQ(text(table().BetLinesText), "25");
    EXPECT_EQ(clipCount("increaseLines"), 1);
    EXPECT_EQ(clipCount("increaseBet"), 1);
}

TEST_F(Controls, BackAndPrizeListLeaveWithAClick) {
    enterTableWithScriptedEngine();
    queueSpin(kLosing, true);
    press("SpinButton");
    press("BackButton");  // in the middle of the presentation
    frames(1);
    EXPECT_EQ(rt.screenName(), "MainMenu")
        << (rt.lastLoadError() ? rt.lastLoadError()->message() : "");
    EXPECT_EQ(clipCount("buttonClick"), 1);
    // A new visit starts from scratch; the engine keeps its lines and bet.
    enterTable();
    EXPECT_FALSE(presenting());
    EXPECT_EQ(table().presentationsFinished(), 0);
    EXPECT_EQ(table().paidAmount, 0);
    press("PrizeListButton");
    EXPECT_EQ(clipCount("buttonClick"), 2);
}

}  // namespace
}  // namespace selva::table::test
