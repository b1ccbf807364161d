// The fast engine against the plain reading of the rules in LiteralSlot.h: the same draws in
// the same order must give the same grids and the same outcomes.
#include <gtest/gtest.h>

#include <array>

#include "engine/FastRandom.h"
#include "engine/GridEvaluator.h"
#include "engine/Slot.h"
#include "tests/engine/LiteralSlot.h"

namespace selva {
namespace {

// Symbols are drawn evenly from firstSymbol to 9, because range leaves out its upper end. A higher
// firstSymbol leaves fewer kinds, so matches get frequent: 7 allows just 7, 8 and 9.
SlotGrid randomGrid(FastRandom& random, int firstSymbol) {
    SlotGrid grid;
    for (auto& column : grid) {
        for (auto& cell : column)
            cell = uint8_t(random.range(firstSymbol, 10));
    }
    return grid;
}

// plainOk is what the plain slot's checkPrizes returned. The row of a payline is compared only
// where the fast mask marks that line as paid; rows of unpaid lines may differ freely.
void expectSameOutcome(const GridOutcome& fast, const literal::LiteralSlot& plain, bool plainOk) {
    EXPECT_EQ(fast.ok, plainOk);
    EXPECT_EQ(fast.tablePrize, plain.slotPrize);
    EXPECT_EQ(fast.payJackpot, plain.payJackpot);
    EXPECT_EQ(fast.state, plain.state);
    EXPECT_EQ(fast.bonusMultiplier, plain.bonusMultiplier);
    EXPECT_EQ(fast.linePrizeMask, plain.linePrizeMask);
    EXPECT_EQ(fast.iconPrizeMask, plain.iconPrizeMask);
    for (int line = 0; line < 20; ++line) {
        if (fast.linePrizeMask & (1u << line)) {
            EXPECT_EQ(fast.paylineRows[line], plain.lineRow[line]) << "line " << line;
        }
    }
}

// Walks all 113 draws, 0 to 112, so the symbol table is checked completely and not by sample.
TEST(LiteralOracle, SymbolDrawMatchesTheWeightWalk) {
    FastRandom unused(1);
    for (int32_t draw = 0; draw < 113; ++draw) {
        // A source that always answers this draw makes the walk return its symbol.
        struct Fixed final : RandomSource {
            int32_t value;
            explicit Fixed(int32_t v) : value(v) {}
            int32_t range(int32_t, int32_t) override { return value; }
        } fixed(draw);
        literal::LiteralSlot plain(fixed);
        EXPECT_EQ(symbolForDraw(draw), plain.randomIcon()) << "draw " << draw;
    }
}

// Grids from the real weights and grids crowded with high symbols, which reach the jackpot,
// bonus, conflicting-bonus and dice branches far more often.
TEST(LiteralOracle, GridEvaluationAgreesOnRandomGrids) {
    FastRandom random(2024);
    // Answers the lower end of whatever is asked, so the plain slot takes nothing from the stream
    // that makes the grids.
    struct Fixed final : RandomSource {
        int32_t range(int32_t a, int32_t) override { return a; }
    } noDraws;
    literal::LiteralSlot plain(noDraws);
    int failures = 0, bonuses = 0, jackpots = 0;
    for (int trial = 0; trial < 60000; ++trial) {
        SlotGrid grid;
        // Trials rotate through three kinds of grid: real weights, symbols 4 to 9, and symbols 7
        // to 9.
        if (trial % 3 == 0) {
            for (auto& column : grid) {
                for (auto& cell : column)
                    cell = symbolForDraw(random.range(0, 113));
            }
        } else {
            grid = randomGrid(random, trial % 3 == 1 ? 4 : 7);
        }
        // Lines change on each trial and the bet every 25, so all 250 pairs come round every 250
        // trials. Trial 260 plays 11 lines at bet 1. As 3 does not divide 250, each pair also
        // meets all three kinds of grid.
        const uint16_t lines = uint16_t(1 + trial % 25);
        const uint16_t bet = uint16_t(1 + (trial / 25) % 10);
        plain.slot = grid;
        plain.lines = lines;
        plain.bet = bet;
        const bool plainOk = plain.checkPrizes();
        const GridOutcome fast = evaluateGrid(grid, {lines, bet, true});
        expectSameOutcome(fast, plain, plainOk);
        // The helper's EXPECTs do not end this test, so it stops here itself; otherwise one
        // disagreement could repeat over thousands of trials.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "first disagreement at trial " << trial;
            return;
        }
        failures += !plainOk;
        bonuses += plainOk && plain.state != SlotState::BET;
        jackpots += plain.payJackpot != 0;
    }
    // The sample must really have reached the rare branches.
    EXPECT_GT(failures, 100);
    EXPECT_GT(bonuses, 1000);
    EXPECT_GT(jackpots, 100);
}

// Whole spins, draw for draw: start-up draws, grid re-draws, the sena, and the credit.
TEST(LiteralOracle, SpinsAgreeDrawForDraw) {
    struct Config {
        uint16_t lines, bet;
        uint32_t credit;
    };
    const Config configs[] = {{25, 1, 10000}, {25, 10, 500},  {25, 2, 25000}, {20, 5, 2000},
                              {21, 3, 40000}, {1, 1, 100000}, {24, 10, 999},  {25, 7, 3000}};
    int spins = 0;
    // Both generators start from the same seed, so the two slots stay equal only while they ask
    // for the same draws in the same order. Each of the eight configurations gets 50 seeds.
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        const Config& config = configs[seed % std::size(configs)];
        MemorySettingsStore settings;
        FixedWallClock clock;
        NullLog log;
        FastRandom fastRandom(seed), plainRandom(seed);
        Slot slot(settings, fastRandom, clock, log);
        literal::LiteralSlot plain(plainRandom);
        slot.init();
        plain.init();
        // Settings are reached by stepping, so a configured value that lineUp or betUp never
        // arrives at would loop forever.
        while (slot.getLines() != config.lines)
            slot.lineUp();
        while (slot.getBet() != config.bet)
            slot.betUp();
        slot.debugCredit(config.credit);
        plain.lines = config.lines;
        plain.bet = config.bet;
        plain.credit = config.credit;

        // A seed ends early when a spin opens a bonus, since the picks are not played here.
        for (int spin = 0; spin < 40 && slot.getState() == SlotState::BET; ++spin) {
            ASSERT_EQ(slot.play(), plain.play());
            ++spins;
            ASSERT_EQ(slot.getSlotIcons(), plain.slot) << "seed " << seed << " spin " << spin;
            ASSERT_EQ(slot.getSlotPrize(), plain.slotPrize);
            ASSERT_EQ(slot.getState(), plain.state);
            ASSERT_EQ(slot.getBonusMultiplier(), plain.bonusMultiplier);
            ASSERT_EQ(slot.getLinePrizeMask(), plain.linePrizeMask);
            ASSERT_EQ(slot.getIconPrizeMask(), plain.iconPrizeMask);
            // The plain slot keeps one total for both jackpots, so the engine's two prizes are
            // added first.
            ASSERT_EQ(slot.getJackpot1Prize() + slot.getJackpot2Prize(), plain.jackpotWon);
            ASSERT_EQ(slot.getSenaPrize(), plain.senaPrize);
            ASSERT_EQ(slot.getLastSenaNumber(), plain.lastSena);
            ASSERT_EQ(slot.getSenaMask(), plain.senaMask);
            ASSERT_EQ(slot.getCredit(), plain.credit);
            ASSERT_EQ(slot.getJackpot1(), plain.jackpot1 / 100);
        }
        // One more draw from each side exposes a surplus or missing draw that left the visible
        // results equal.
        ASSERT_EQ(fastRandom.range(0, 1 << 30), plainRandom.range(0, 1 << 30))
            << "draw counts differ";
    }
    // Requires more than ten spins per seed on average, so early endings cannot hollow out the
    // comparison.
    EXPECT_GT(spins, 4000);
}

}  // namespace
}  // namespace selva
