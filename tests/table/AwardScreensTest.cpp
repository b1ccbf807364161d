// The jackpot and sena award screens on the real table and templates, through the virtual
// clock: the count into the table's credit, step by step, the music and the coins, the log
// lines, the release of the table, and which screen a spin that pays both opens.
#include <gtest/gtest.h>

#include <utility>

#include "bonus/AwardScreen.h"
#include "tests/bonus/AwardSteps.h"
#include "tests/support/SoundPlayers.h"
#include "tests/table/TableFixture.h"

namespace selva::bonus::test {
namespace {

using selva::test::grid;
using selva::test::kLosing;
using selva::test::soundPlayer;
using table::test::TableFixture;

const SlotGrid kFourNines = grid("82313 69999 94020");  // a jackpot at bet 2, no table prize

// What the player saw of one award: every value the credit label and the prize label took while
// the screen was open, and whether the music and the coins played.
struct AwardSeen {
    std::string screen;
    std::vector<std::string> credits, prizes;  // each change, the first value included
    double lastStep = -1, closed = -1;
    bool musicOnOpen = false, coinsWhileCounting = true, coinsAfterCount = false;
};

class AwardScreens : public TableFixture {
protected:
    // Presses the spin control and watches the award screen it opens until it closes.
    AwardSeen spinAndWatchAward() {
        AwardSeen seen;
        press("SpinButton");
        while (!manager().currentBonus && rt.time() < 5)
            frames(1);
        if (!manager().currentBonus) return seen;
        seen.screen = manager().currentBonus->name();
        frames(1);  // the screen starts
        const platform::Label* prize =
            rt.find(seen.screen + "/PrizePlate/BonusText")->get<platform::Label>();
        seen.musicOnOpen = soundPlayer(rt, "BonusSounds").isPlaying() &&
                           soundPlayer(rt, "BonusSounds").clip.name == "bonus6BG";
        auto note = [](std::vector<std::string>& values, const std::string& value) {
            if (values.empty() || values.back() != value) values.push_back(value);
        };
        while (manager().currentBonus && rt.time() < 60) {
            const std::size_t before = seen.credits.size();
            note(seen.credits, text(table().CreditPlate));
            note(seen.prizes, prize->text);
            const bool counting = seen.credits.size() > 1 && prize->text != "0";
            if (seen.credits.size() != before && before > 0) seen.lastStep = rt.time();
            if (counting) seen.coinsWhileCounting &= soundPlayer(rt, "collectCoins").isPlaying();
            // The coins stop in the frame after the last step.
            if (!counting && seen.credits.size() > 1 && rt.time() > seen.lastStep + 1.5 * kFrame)
                seen.coinsAfterCount |= soundPlayer(rt, "collectCoins").isPlaying();
            frames(1);
        }
        seen.closed = rt.time();
        return seen;
    }
    std::vector<std::string> logLinesAfter(const std::string& line) {
        const std::vector<std::string> all = logLines();
        const auto it = std::find(all.begin(), all.end(), line);
        return it == all.end() ? std::vector<std::string>{}
                               : std::vector<std::string>(it + 1, all.end());
    }
};

TEST_F(AwardScreens, SenaCountsTwentyThousandStepByStepAndReleasesTheTable) {
    enterTableWithScriptedEngine();
    data(slot).senaMask = 0x1f;  // five covered; the forced ball covers the sixth
    slot.setDebugSena(true);
    queueSpin(kLosing, true);
    for (int k = 0; k < 6; ++k)
        random.push(12 * k + 2);  // the new card
    const AwardSeen seen = spinAndWatchAward();
    ASSERT_EQ(seen.screen, "senaBonus");
    EXPECT_TRUE(seen.musicOnOpen);
    ASSERT_EQ(seen.credits.size(), 1u + 38 + 49 + 20) << "the starting credit and every step";
    EXPECT_EQ(seen.credits.front(), "9975");
    EXPECT_EQ(seen.credits.back(), std::to_string(9975 + 20000));
    ASSERT_GE(seen.prizes.size(), 3u);
    EXPECT_EQ(seen.prizes[0], "0") << "nothing is shown before the first step";
    EXPECT_EQ(seen.prizes[1], "19500");
    EXPECT_EQ(seen.prizes.back(), "0");
    EXPECT_TRUE(seen.coinsWhileCounting);
    EXPECT_FALSE(seen.coinsAfterCount);
    EXPECT_NEAR(seen.closed - seen.lastStep, 1.0, 2 * kFrame)
        << "the screen closes 1 s after the count";
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
    EXPECT_FALSE(table().awardingSena);
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_EQ(logLinesAfter("Playing Bonuses"), (std::vector<std::string>{"Paying Bonus Amount"}))
        << "the sena logs nothing";
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
}

// The count adds to the credit the table keeps beside its label, never to the label's text read
// back: a credit past 2^31 (a signed 32-bit reading of it goes negative) rises by each step as
// any other.
class AwardFromAnyCredit : public AwardScreens, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AwardFromAnyCredit, TheSenaCountRisesStepByStep) {
    const uint32_t credit = GetParam();
    enterTableWithScriptedEngine();
    data(slot).credit = credit;
    data(slot).senaMask = 0x1f;
    slot.setDebugSena(true);
    queueSpin(kLosing, true);
    for (int k = 0; k < 6; ++k)
        random.push(12 * k + 2);
    const AwardSeen seen = spinAndWatchAward();
    ASSERT_EQ(seen.screen, "senaBonus");
    const uint32_t start = credit - 25;
    EXPECT_EQ(seen.credits.front(), std::to_string(start));
    uint32_t expected = start, remaining = 20000;
    for (std::size_t i = 1; i < seen.credits.size(); ++i) {
        const uint32_t step = awardStep(remaining, 500);
        remaining -= step;
        expected += step;
        ASSERT_EQ(seen.credits[i], std::to_string(expected)) << "step " << i;
    }
    EXPECT_EQ(remaining, 0u);
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
    EXPECT_EQ(slot.getCredit(), uint64_t(credit) - 25 + 20000);
}

INSTANTIATE_TEST_SUITE_P(Credits, AwardFromAnyCredit,
                         ::testing::Values(10000u, 2147480000u, 3000000000u),
                         [](const auto& each) { return "Credit" + std::to_string(each.param); });

// The sixth number completes the card: the board keeps that card, every number lit, for as long
// as the award screen is open, and shows the new card once it has closed.
TEST_F(AwardScreens, TheCompletedCardStaysLitUntilTheSenaAwardCloses) {
    enterTableWithScriptedEngine();
    data(slot).senaMask = 0x1f;
    slot.setDebugSena(true);
    const SenaNumbers completed = slot.getSenaNumbers();
    queueSpin(kLosing, true);
    for (int k = 0; k < 6; ++k)
        random.push(12 * k + 2);  // the new card: 2, 14, 26, 38, 50, 62
    // The pictures the board's places show, against those of a card and its covered numbers.
    const auto board = [&] {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < 6; ++i)
            shown.push_back(
                table().senaValues->object().child(i)->get<platform::Image>()->picture.name);
        return shown;
    };
    const auto drawn = [&](const SenaNumbers& card, uint32_t mask) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < 6; ++i)
            names.push_back(
                table()
                    .SenaScoreBoard_Images[std::size_t(3 * card[i] - ((mask >> i & 1u) ? 2 : 3))]
                    .name);
        return names;
    };
    press("SpinButton");
    ASSERT_EQ(slot.getSenaPrize(), 20000u);
    ASSERT_NE(slot.getSenaNumbers(), completed) << "the engine has drawn the next card";
    int framesOpen = 0;
    for (int i = 0; i < 60 * 30 && presenting(); ++i) {
        frames(1);
        if (!manager().currentBonus) continue;
        ++framesOpen;
        ASSERT_EQ(board(), drawn(completed, 0x3f)) << "while the award is open, at " << rt.time();
    }
    EXPECT_GT(framesOpen, 60);
    EXPECT_EQ(board(), drawn(slot.getSenaNumbers(), slot.getSenaMask()));
}

TEST_F(AwardScreens, JackpotCountsItsPrizeAndLogsItAndWhichJackpotPaid) {
    enterTableWithScriptedEngine();
    slot.betUp();
    queueSpin(kFourNines, true);
    const AwardSeen seen = spinAndWatchAward();
    ASSERT_EQ(seen.screen, "JackpotBonus");
    const uint32_t jackpot = slot.getJackpot2Prize();
    ASSERT_GT(jackpot, 1000u);
    ASSERT_EQ(slot.getJackpot1Prize(), 0u);
    EXPECT_TRUE(seen.musicOnOpen);
    const int64_t start = slot.getCredit() - jackpot;
    EXPECT_EQ(seen.credits.front(), std::to_string(start));
    EXPECT_EQ(seen.credits.back(), std::to_string(slot.getCredit()));
    std::size_t steps = 0;
    for (const auto& [step, times] : countRuns(jackpot, 1000))
        steps += std::size_t(times);
    EXPECT_EQ(seen.credits.size(), 1 + steps);
    ASSERT_GE(seen.prizes.size(), 2u);
    EXPECT_EQ(seen.prizes[1], std::to_string(jackpot - 1000))
        << "the first step comes with the prize";
    EXPECT_EQ(seen.prizes.back(), "0");
    EXPECT_TRUE(seen.coinsWhileCounting);
    EXPECT_FALSE(seen.coinsAfterCount);
    const std::vector<std::string> after = logLinesAfter("Playing Bonuses");
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3),
              (std::vector<std::string>{std::to_string(jackpot), "0", std::to_string(jackpot)}));
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
}

TEST_F(AwardScreens, ASpinThatPaysBothShowsOnlyTheSenaAndTheJackpotArrivesWithTheLastRefresh) {
    enterTableWithScriptedEngine();
    slot.betUp();
    data(slot).senaMask = 0x1f;
    slot.setDebugSena(true);
    queueSpin(kFourNines, true);
    for (int k = 0; k < 6; ++k)
        random.push(12 * k + 2);
    const AwardSeen seen = spinAndWatchAward();
    const uint32_t jackpot = slot.getJackpot1Prize() + slot.getJackpot2Prize();
    ASSERT_GT(jackpot, 0u);
    ASSERT_EQ(slot.getSenaPrize(), 20000u);
    EXPECT_EQ(seen.screen, "senaBonus");
    EXPECT_EQ(seen.credits.back(), std::to_string(slot.getCredit() - jackpot));
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::to_string(jackpot)), 0)
        << "no jackpot lines";
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_FALSE(manager().currentBonus);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
}

}  // namespace
}  // namespace selva::bonus::test
