// The presentation of a spin on the real table scene: its timeline, the prize sounds, the
// hurry rules, the count-up, the spin trace, the award and bonus hand-over, the interstitial
// schedule, the unfinished-bonus mend and the simulation run.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameManager.h"
#include "platform/Random.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

// Grids checked against the paytables at 25 lines: each holds exactly what its name says.
const SlotGrid kPays10 = grid("01237 20112 02112");
const SlotGrid kPays11 = grid("51210 03391 30002");
const SlotGrid kPays149 = grid("33384 30133 22220");
const SlotGrid kPays150 = grid("22220 26120 03007");
const SlotGrid kPays250 = grid("44428 04142 44542");
const SlotGrid kColumn2 = grid("12022 43000 62000");    // column line of column 2 alone, pays 10
const SlotGrid kJaguarRun = grid("05321 45151 05103");  // bonus 4, no table prize
const SlotGrid kSevensAndSuns = grid("07492 30740 32979");  // bonus 1, and sevens that pay
const SlotGrid kFourNines = grid("82313 69999 94020");      // a jackpot at bet 2, no table prize

using Presentation = TableFixture;

// Walks the clock through one losing spin and checks the screen just before and just after each
// deadline, so an event that comes too early fails as surely as one that comes late. All times
// count from the press, t0.
TEST_F(Presentation, LosingSpinFollowsTheTimelineAndEndsAt115) {
    enterTableWithScriptedEngine();
    queueSpin(kLosing, true);
    const double t0 = press("SpinButton");
    EXPECT_EQ(visibleCells(), 0);
    EXPECT_EQ(text(table().paidText), "");
    EXPECT_FALSE(table().LinechangeButton->interactable);
    EXPECT_FALSE(table().BetChangeButton->interactable);
    // Of the three buttons checked, this one stays live during the presentation, because a second
    // press on it is how the player hurries the show; the line and bet buttons would change a
    // wager already placed.
    EXPECT_TRUE(table().SpinButton->interactable);
    EXPECT_TRUE(rt.find("BackReelSet/BackReel0"));

    // The engine takes the bet at the press, but the plate holds the old credit until its own
    // moment: 10000 less 25 lines at bet 1 gives 9975.
    advanceTo(t0 + kCreditShowsTheBet - kJust);
    EXPECT_EQ(text(table().CreditPlate), "10000");
    advanceTo(t0 + kCreditShowsTheBet + kJust);
    EXPECT_EQ(text(table().CreditPlate), "9975");
    // Columns stop at 0.4, 0.55, 0.7, 0.85 and 1.0 s.
    const double stops[5] = {0.4, 0.55, 0.7, 0.85, 1.0};
    // A column brings three cells, so before column c stops 3 * c are visible and after it 3 * (c
    // + 1). For c = 2 that is 6 cells at 0.69 s and 9 at 0.71 s.
    for (int c = 0; c < 5; ++c) {
        advanceTo(t0 + stops[c] - 0.01);
        EXPECT_EQ(visibleCells(), 3 * c) << "before column " << c;
        advanceTo(t0 + stops[c] + 0.01);
        EXPECT_EQ(visibleCells(), 3 * (c + 1)) << "after column " << c;
    }
    EXPECT_EQ(clipCount("stopSpinningClip"), 5);
    advanceTo(t0 + kLosingSpinEnds - kJust);
    EXPECT_TRUE(presenting());
    advanceTo(t0 + kLosingSpinEnds + kJust);
    EXPECT_FALSE(presenting());
    EXPECT_EQ(text(table().paidText), "0");
    EXPECT_EQ(text(table().prizePlate), "0");
    EXPECT_EQ(text(table().CreditPlate), "9975");
    EXPECT_FALSE(rt.find("BackReelSet/BackReel0"));
    EXPECT_TRUE(table().LinechangeButton->interactable);
    EXPECT_TRUE(prizeSounds().empty());
    EXPECT_EQ(clipCount("coins"), 0);
    const auto lines = logLines();
    for (const char* milestone :
         {"Playing Paid Animation", "Playing Lines", "Playing Bonuses", "Paying Bonus Amount"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), milestone), 1) << milestone;
}

// At bet 1 the prize in credits equals the prize in bets, so these cases pin the bounds: 10 still
// gives the first sound, 11 and 149 the second, and 150 the third.
TEST_F(Presentation, PrizeSoundFollowsThePrizeInBets) {
    enterTableWithScriptedEngine();
    const struct {
        const SlotGrid* grid;
        uint32_t prize;
        const char* sound;
    } cases[] = {{&kPays10, 10, "prize1"},
                 {&kPays11, 11, "prize2"},
                 {&kPays149, 149, "prize2"},
                 {&kPays150, 150, "prize3"}};
    // The four spins share one table. Sounds already played are cleared first, and each
    // presentation must run to its end, since a press during one hurries it and starts no new
    // spin.
    for (const auto& c : cases) {
        rt.audio().clearPlays();
        queueSpin(*c.grid);
        const double t0 = press("SpinButton");
        ASSERT_EQ(slot.getSlotPrize(), c.prize);
        advanceTo(t0 + 1.24);
        EXPECT_TRUE(prizeSounds().empty()) << "the prize sound comes at 1.25 s";
        advanceTo(t0 + 1.26);
        EXPECT_EQ(prizeSounds(), std::vector<std::string>{c.sound}) << "prize " << c.prize;
        EXPECT_EQ(text(table().prizePlate), std::to_string(c.prize));
        ASSERT_GT(runUntilIdle(), 0);
        EXPECT_EQ(text(table().paidText), std::to_string(c.prize));
        EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
    }
}

// The lines a spin wins and its sena ball are asked for as it is played, at the size they
// show at, over a second before they light up.
TEST_F(Presentation, AWinningSpinsLinesAndBallAreReadiedAsItIsPlayed) {
    enterTableWithScriptedEngine();
    queueSpin(kPays250);
    // The backend's list also holds what was asked for before the spin. Its length before the
    // press marks where this spin's requests begin, and only those behind the mark are looked at.
    const std::size_t before = backend.prepared().size();
    press("SpinButton");
    const uint32_t mask = slot.getLinePrizeMask();
    ASSERT_NE(mask, 0u);
    std::vector<platform::DrawPicture> asked(backend.prepared().begin() + std::ptrdiff_t(before),
                                             backend.prepared().end());
    auto askedFor = [&](const std::string& name, const platform::Object& on) {
        const platform::RectF at = rt.designRect(on);
        return std::any_of(asked.begin(), asked.end(), [&](const platform::DrawPicture& p) {
            return p.picture == name && p.rect == at;
        });
    };
    for (int k = 0; k < 25; ++k) {
        const platform::Object& line = *table().LineParent->child(std::to_string(k));
        EXPECT_EQ(askedFor(line.get<platform::Image>()->picture.name, line),
                  ((mask >> k) & 1u) != 0)
            << "line " << k;
    }
    const uint32_t ball = slot.getLastSenaNumber();
    // Ball numbers count from 1 and the images from 0. The check comes first because ball is
    // unsigned: with 0, ball - 1 would wrap round to a huge index.
    ASSERT_GE(ball, 1u);
    EXPECT_TRUE(askedFor(table().SenaBall_Images[ball - 1].name,
                         *table().senaBall->object().child(std::size_t(0))))
        << "ball " << ball;
    runUntilIdle();
}

TEST_F(Presentation, WinningSpinShowsItsLinesCountsUpAndFlashes) {
    enterTableWithScriptedEngine();
    queueSpin(kPays250);
    const double t0 = press("SpinButton");
    const uint32_t mask = slot.getLinePrizeMask();
    advanceTo(t0 + 1.34);
    // The lowest set bit is the first winning line. The lines light up at about 1.35 s, so a
    // hundredth before that it is still dark, and a hundredth after it all 25 are compared with
    // the mask.
    EXPECT_FALSE(lineVisible(std::countr_zero(mask)));
    advanceTo(t0 + 1.36);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(lineVisible(k), ((mask >> k) & 1u) != 0) << "line " << k;

    // The payment shows 250 at 1.95 s and the count-up starts at 2.45 s, one step per frame.
    advanceTo(t0 + 1.96);
    EXPECT_EQ(text(table().prizePlate), "250");
    const int32_t before = labelNumber(*table().CreditPlate);
    std::vector<int32_t> steps;
    int32_t last = before;
    while (presenting()) {
        frames(1);
        const int32_t now = labelNumber(*table().CreditPlate);
        if (now != last) steps.push_back(now - last);
        last = now;
    }
    // 250 is made of two steps of 100, four of 10 and ten of 1, which is 200 + 40 + 10. The last
    // ten credits go one by one instead of in a final step of 10.
    std::vector<int32_t> expected = {100, 100, 10, 10, 10, 10};
    expected.insert(expected.end(), 10, 1);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(text(table().paidText), "250");
    EXPECT_EQ(text(table().prizePlate), "0");
    EXPECT_EQ(clipCount("coins"), 1);

    // The winning cells flash between their enlarged and normal pictures once a second.
    std::vector<int> winning;
    for (int c = 0; c < 15; ++c)
        if (table().winners[c]) winning.push_back(c);
    ASSERT_FALSE(winning.empty());
    const std::string normal = cell(winning[0]).picture.name;
    int changes = 0;
    std::string seen = normal;
    const double until = rt.time() + 2.0;
    while (rt.time() < until) {
        frames(1);
        if (cell(winning[0]).picture.name != seen) ++changes, seen = cell(winning[0]).picture.name;
    }
    EXPECT_EQ(changes, 4) << "two flashes in two seconds";
    EXPECT_NE(normal.find("sym_"), std::string::npos);
    EXPECT_EQ(normal.find("_large"), std::string::npos);
}

TEST(CountUp, StepsAddUpTheWayTheCreditRises) {
    const struct {
        int32_t amount;
        std::vector<std::pair<int32_t, int>> runs;  // step, how many times
    } cases[] = {{5, {{1, 5}}},
                 {12, {{10, 1}, {1, 2}}},
                 {250, {{100, 2}, {10, 4}, {1, 10}}},
                 {20000, {{100, 199}, {10, 9}, {1, 10}}}};
    for (const auto& c : cases) {
        std::vector<std::pair<int32_t, int>> runs;
        // i is the number of the next credit to count, from 1 to the amount, and the step depends
        // on what is left after it. For 12: i = 1 leaves 11 and steps 10, i = 11 leaves 1 and
        // steps 1, i = 12 leaves 0 and steps 1. The loop ends at i = 13, so the steps add up to
        // exactly 12.
        for (int32_t i = 1; i <= c.amount;) {
            const int32_t step = countUpStep(c.amount - i);
            if (runs.empty() || runs.back().first != step) runs.push_back({step, 0});
            ++runs.back().second;
            i += step;
        }
        EXPECT_EQ(runs, c.runs) << "amount " << c.amount;
    }
}

// A press at 0.45 s, after the first column's stop, does not show the rest there and then: the
// four columns left wait for the next stop at 0.55 s and come together. Hence still 3 cells at
// 0.54 s and all 15 at 0.56 s.
TEST_F(Presentation, HurryDuringTheReelStopsShowsTheRestAtOnce) {
    enterTableWithScriptedEngine();
    queueSpin(kPays10);
    const double t0 = press("SpinButton");
    advanceTo(t0 + 0.45);
    press("SpinButton");
    EXPECT_EQ(slot.hands, 1u) << "a press during the presentation never starts a spin";
    advanceTo(t0 + 0.54);
    EXPECT_EQ(visibleCells(), 3);
    advanceTo(t0 + 0.56);
    EXPECT_EQ(visibleCells(), 15);
    EXPECT_EQ(clipCount("stopSpinningClip"), 5);
    // The hurry is used up when the reels stop: the prize display runs at its normal pace, 0.1 s
    // after the stop.
    advanceTo(t0 + 0.64);
    EXPECT_TRUE(prizeSounds().empty());
    advanceTo(t0 + 0.66);
    EXPECT_EQ(prizeSounds().size(), 1u);
}

TEST_F(Presentation, HurryDuringTheCountUpJumpsToTheEnd) {
    enterTableWithScriptedEngine();
    queueSpin(kPays250);
    const double t0 = press("SpinButton");
    // The count-up starts at 2.45 s, so this lands a few frames into it. The two checks that
    // follow make sure of that: a press before the count or after it would test nothing here.
    advanceTo(t0 + 2.5);
    ASSERT_NE(text(table().paidText), "0");
    ASSERT_NE(text(table().paidText), "250");
    press("SpinButton");
    frames(1);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
    EXPECT_EQ(text(table().paidText), "250");
    EXPECT_EQ(text(table().prizePlate), "0");
    EXPECT_FALSE(presenting());
}

// Checks the log against a spin worked out by hand. The credit is 10000 - 25 + 10 = 9985. The line
// mask 4194304 is 1 << 22, the column line of column 2, and the icon mask 4228 is 4 + 128 + 4096,
// the bits of cells 2, 7 and 12.
TEST_F(Presentation, TraceOfAColumnWin) {
    enterTableWithScriptedEngine();
    queueSpin(kColumn2);
    press("SpinButton");
    const std::vector<std::string> expected = {
        "0zzzz0",
        "BET",
        std::string(49, '='),
        "HANDS 1 LINES 25 BET 1",
        "STATE: 0 CREDIT 9985",
        "(  1  2 [0] 2  2  )",
        "(  4  3 [0] 0  0  )",
        "(  6  2 [0] 0  0  ) LineMask 4194304",
        "Icon Mask 4228",
        "PRIZE: 10 BONUS 0 JACK 0 SENA 0 SENAVALUE 20000",
        "using prize",
    };
    auto lines = logLines();
    const auto first =
        std::find(lines.begin(), lines.end(), "0zzzz0");  // after the engine's own lines
    // The lines logged before the trace are dropped here, and those after it by the resize. Taking
    // the smaller length keeps a short log short: growing it would add empty lines and blur the
    // failure message.
    lines.erase(lines.begin(), first);
    lines.resize(std::min(lines.size(), expected.size()));
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(slot.getLinePrizeMask() & (1u << 22));
    // Cells are numbered row by row with five to a row, so c % 5 is the column and cells 2, 7 and
    // 12 are the winners. The same numbering puts the middle row's first symbol at 5.
    for (int c = 0; c < 15; ++c)
        EXPECT_EQ(table().winners[c], c % 5 == 2 ? 1 : 0) << "cell " << c;
    EXPECT_EQ(table().characters[7], 0) << "column 2 of the middle row";
    EXPECT_EQ(table().characters[5], 4);
    // The addresses are compared: the table must point at the engine's own values, not hold a copy
    // that could go stale.
    EXPECT_EQ(table().bonusValues, &slot.getBonusValues());
}

TEST_F(Presentation, InterstitialRequestedAfterThe21stAndShownAfterThe41st) {
    enterTableWithScriptedEngine();
    const CountingAds::Counts start = ads->counts;
    for (int n = 1; n <= 41; ++n) {
        queueSpin(kLosing, true);
        press("SpinButton");
        ASSERT_GT(runUntilIdle(), 0) << "spin " << n;
        const int loads = ads->counts.loads - start.loads, shows = ads->counts.shows - start.shows;
        // The 41st presentation shows the interstitial and also requests the next one, hence two
        // loads by then. Counts are taken relative to the start, so requests made while the table
        // opened do not matter.
        EXPECT_EQ(loads, n < 21 ? 0 : n < 41 ? 1 : 2) << "after presentation " << n;
        EXPECT_EQ(shows, n < 41 ? 0 : 1) << "after presentation " << n;
    }
    EXPECT_EQ(table().presentationsFinished(), 41);
}

TEST_F(Presentation, SenaWinIsHandedToItsOverlay) {
    enterTableWithScriptedEngine();
    data(slot).senaMask = 0x1f;  // five numbers covered; the forced ball covers the sixth
    slot.setDebugSena(true);
    queueSpin(kLosing, true);
    // These six draws, 2, 14, 26, 38, 50 and 62, are queued behind the spin's own, because the
    // winning card is replaced during the spin.
    for (int k = 0; k < 6; ++k)
        random.push(12 * k + 2);  // the new card
    const double t0 = press("SpinButton");
    ASSERT_EQ(slot.getSenaPrize(), 20000u);
    advanceTo(t0 + kLosingSpinEnds + kJust);
    EXPECT_TRUE(table().awardingSena);
    EXPECT_TRUE(gameManager().senaCovered().empty()) << "the award starts the next card empty";
    ASSERT_TRUE(manager().currentBonus);
    EXPECT_EQ(manager().currentBonus->name(), "senaBonus");
    frames(1);  // its components start at the end of the frame that opened it
    for (std::size_t i = 0; i < kSena.size(); ++i) {
        platform::Object* ball = manager().currentBonus->findPath("Numbers/" + std::to_string(i));
        auto* label = ball ? ball->get<platform::Label>() : nullptr;
        EXPECT_EQ(text(label), std::to_string(kSena[i])) << "the completed card, not the new one";
    }
    EXPECT_EQ(text(table().CreditPlate), "9975") << "the award is not yet counted";
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_FALSE(table().awardingSena);
    EXPECT_FALSE(manager().currentBonus);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
    EXPECT_EQ(slot.getCredit(), 9975u + 20000u);
}

TEST_F(Presentation, JackpotWinIsHandedToItsOverlay) {
    enterTableWithScriptedEngine();
    slot.betUp();
    queueSpin(kFourNines, true);
    const double t0 = press("SpinButton");
    // Either pot may have paid, so both prizes are added. The engine credits them at the press,
    // which is why the plate's expected value is the engine's credit less the jackpot until the
    // award is shown.
    const uint32_t jackpot = slot.getJackpot1Prize() + slot.getJackpot2Prize();
    ASSERT_GT(jackpot, 0u);
    advanceTo(t0 + kCreditShowsTheBet + kJust);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit() - jackpot));
    advanceTo(t0 + kLosingSpinEnds + kJust);
    EXPECT_TRUE(table().awardingJackpot);
    ASSERT_TRUE(manager().currentBonus);
    EXPECT_EQ(manager().currentBonus->name(), "JackpotBonus");
    EXPECT_TRUE(rt.find("BetObjects")) << "the bet controls stay during an award";
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_FALSE(manager().currentBonus);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
}

TEST_F(Presentation, BonusSpinIsHandedToItsOverlayAndItsPrizeCountedAfterwards) {
    enterTableWithScriptedEngine();
    queueSpin(kJaguarRun);
    random.push(100);  // the jaguar's run, drawn as its screen opens: a base of 200
    const double t0 = press("SpinButton");
    ASSERT_EQ(slot.getState(), SlotState::BONUS4);
    advanceTo(t0 + kLosingSpinEnds + kJust);
    // Kept to show that the plate does not move while the bonus is open: the engine has paid by
    // the time the screen closes, but the table counts the prize only afterwards.
    const std::string creditBefore = text(table().CreditPlate);
    EXPECT_TRUE(table().awardingBonus);
    ASSERT_TRUE(manager().currentBonus);
    EXPECT_EQ(manager().currentBonus->name(), "Bonus4");
    EXPECT_FALSE(rt.find("BetObjects"));
    frames(1);
    ASSERT_EQ(slot.getState(), SlotState::BET) << "the run is drawn as the screen opens";
    const uint32_t bonus = slot.getBonusPrize();
    ASSERT_GT(bonus, 0u);
    // The table waits while the jaguar runs, and a press then changes nothing.
    advanceTo(t0 + 4);
    // Pressed twice on purpose: at 4 s the jaguar is still running and the press is ignored, at 15
    // s the run is over and the same press closes the screen.
    press("Bonus4");
    EXPECT_TRUE(table().awardingBonus);
    advanceTo(t0 + 15);
    EXPECT_TRUE(table().awardingBonus) << "the screen waits for the player's press";
    press("Bonus4");
    EXPECT_FALSE(manager().currentBonus);
    EXPECT_TRUE(rt.find("BetObjects"));
    EXPECT_EQ(text(table().CreditPlate), creditBefore);
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_EQ(text(table().paidText), std::to_string(bonus));
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
    EXPECT_TRUE(table().LinechangeButton->interactable) << "the controls are back";
}

// The winning cells stop flashing while a bonus's board covers them, and flash again after.
TEST_F(Presentation, TheWinFlashWaitsWhileABonusCoversTheTable) {
    enterTableWithScriptedEngine();
    queueSpin(kSevensAndSuns);
    const double t0 = press("SpinButton");
    ASSERT_EQ(slot.getState(), SlotState::BONUS1);
    std::vector<int> winning;
    for (int c = 0; c < 15; ++c)
        if (table().winners[c]) winning.push_back(c);
    ASSERT_FALSE(winning.empty()) << "the spin must pay on the table too";
    // Counts the picture changes of one winning cell over the given time. Uncovered, it changes
    // twice a second, so three seconds without a change cannot be a matter of timing.
    auto flashes = [&](double seconds) {
        int changes = 0;
        std::string seen = cell(winning[0]).picture.name;
        const double until = rt.time() + seconds;
        while (rt.time() < until) {
            frames(1);
            if (cell(winning[0]).picture.name != seen)
                ++changes, seen = cell(winning[0]).picture.name;
        }
        return changes;
    };
    advanceTo(t0 + 4);
    ASSERT_TRUE(manager().currentBonus) << "the bonus is open";
    EXPECT_EQ(flashes(3.0), 0) << "the cells flashed under the bonus's board";
    manager().EndBonus();
    ASSERT_FALSE(manager().currentBonus);
    // Two seconds hold four changes at the full pace; three are enough here, since the flashing
    // may pick up at any point of its cycle.
    EXPECT_GE(flashes(2.0), 3) << "the cells flash again once the board is gone";
}

TEST_F(Presentation, TableOpensABonusLeftUnfinished) {
    // The player left during a bonus spin's presentation: the engine still waits in bonus 4.
    data(gameManager().slot()).state = SlotState::BONUS4;
    data(gameManager().slot()).bonusMultiplier = 2;
    // The engine's state has to be set before this call, since the table looks for an unfinished
    // bonus as it starts.
    enterTable();
    frames(1);
    ASSERT_TRUE(manager().currentBonus);
    EXPECT_EQ(manager().currentBonus->name(), "Bonus4");
    EXPECT_TRUE(table().awardingBonus);
    EXPECT_FALSE(rt.find("BetObjects"));
    frames(1);
    EXPECT_EQ(gameManager().slot().getState(), SlotState::BET);
    const uint32_t bonus = gameManager().slot().getBonusPrize();
    ASSERT_GT(bonus, 0u);
    frames(60 * 12);  // the jaguar's run
    press("Bonus4");
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_EQ(text(table().paidText), std::to_string(bonus));
    EXPECT_EQ(text(table().CreditPlate), std::to_string(gameManager().slot().getCredit()));
    // The table plays again.
    const uint32_t hands = gameManager().slot().hands;
    press("SpinButton");
    EXPECT_EQ(gameManager().slot().hands, hands + 1);
    EXPECT_TRUE(presenting());
}

// A die reopened at start: WIN tells the whole story, the spin's prize with the bonus's, as in
// one run, while the credit, which held the spin's prize already, gains the bonus only.
TEST_F(Presentation, ADieReopenedAtStartShowsTheSpinsPrizeAndTheBonusAsWin) {
    constexpr uint32_t kSpinPrize = 400;
    data(gameManager().slot()).state = SlotState::BONUS6;
    // The state left behind by a spin that won 400 and then a die: the prize is recorded but no
    // credit is added, since in such a game it was paid before the table closed.
    data(gameManager().slot()).slotPrize = kSpinPrize;
    data(gameManager().slot()).bonusValues[0] = int32_t(kSpinPrize);
    const int64_t creditBefore = gameManager().slot().getCredit();
    enterTable();
    frames(30);
    ASSERT_TRUE(manager().currentBonus);
    ASSERT_EQ(manager().currentBonus->name(), "Bonus6");
    rt.random().reseed(6);  // a throw that pays
    press("Bonus6/Die");
    ASSERT_EQ(gameManager().slot().getState(), SlotState::BET) << "the die was thrown";
    const uint32_t bonus = gameManager().slot().getBonusPrize();
    ASSERT_GT(bonus, 0u);
    // Presses once every 60 frames until the screen closes, without relying on how long the die
    // rolls. After 600 frames it gives up, and the check below fails instead of the loop running
    // on.
    for (int i = 0; i < 60 * 10 && manager().currentBonus; ++i) {
        frames(1);
        if (i % 60 == 59) press("Bonus6");
    }
    ASSERT_FALSE(manager().currentBonus);
    ASSERT_GT(runUntilIdle(), 0);
    EXPECT_EQ(text(table().paidText), std::to_string(kSpinPrize + bonus));
    EXPECT_EQ(gameManager().slot().getCredit(), creditBefore + bonus);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(gameManager().slot().getCredit()));
}

// A bonus reopened when the table starts may pay before the labels' first refresh at 0.2 s (the
// jaguar's prize is paid as its screen starts): the credit label must still rise to the engine's
// credit and never past it.
TEST_F(Presentation, ABonusReopenedAtStartThatPaysAtOnceEndsAtTheTrueCredit) {
    data(gameManager().slot()).state = SlotState::BONUS4;
    data(gameManager().slot()).bonusMultiplier = 2;
    enterTable();
    frames(2);
    ASSERT_TRUE(manager().currentBonus);
    ASSERT_LT(rt.time(), 0.2);
    ASSERT_EQ(gameManager().slot().getState(), SlotState::BET)
        << "the bonus has paid before the first refresh";
    const int64_t credit = gameManager().slot().getCredit();
    int64_t highest = 0;
    // Looks at the label after every frame. Reading only the last value would miss a credit
    // counted twice on the way and put right at the end.
    const auto watch = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            highest = std::max<int64_t>(highest, labelNumber(*table().CreditPlate));
        }
    };
    watch(60 * 12);  // the jaguar's run
    press("Bonus4");
    while (presenting() && rt.time() < 30)
        watch(1);
    EXPECT_FALSE(presenting());
    EXPECT_EQ(highest, credit) << "the label went past the credit";
    EXPECT_EQ(text(table().CreditPlate), std::to_string(credit));
}

TEST_F(Presentation, SimulationRunReportsAHundredThousandHands) {
    gameManager().slot().simulator = true;
    enterTable();
    frames(15);
    const uint32_t linesBefore = gameManager().slot().getLines();
    press("SpinButton");
    EXPECT_FALSE(presenting()) << "the run presents nothing";
    // Frames are stepped until the run reports itself finished; the limit of 120 s of scene time
    // keeps a run that never ends from hanging the test.
    while (table().simulationsFinished() == 0 && rt.time() < 120)
        frames(1);
    ASSERT_EQ(table().simulationsFinished(), 1);
    const auto lines = logLines();
    const auto start = std::find(lines.begin(), lines.end(), "SIMULATING START. PLEASE WAIT!");
    ASSERT_NE(start, lines.end());
    ASSERT_LT(start + 1, lines.end());
    EXPECT_EQ(start[1], "LINES " + std::to_string(linesBefore) + " BET 10");
    // The search begins at the start message, so a HANDS line logged earlier cannot be taken for
    // the run's own. rfind with position 0 tests only the beginning of the line.
    const auto hands = std::find_if(start, lines.end(),
                                    [](const std::string& l) { return l.rfind("HANDS ", 0) == 0; });
    ASSERT_NE(hands, lines.end());
    EXPECT_EQ(*hands, "HANDS 100000");
    EXPECT_EQ(lines.back(), "SIMULATING END");
    EXPECT_EQ(gameManager().slot().hands, 100000u);
}

}  // namespace
}  // namespace selva::table::test
