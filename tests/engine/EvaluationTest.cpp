// Grid evaluation through whole spins: paylines, column lines, jackpots, bonus triggers and the
// dice rule. Every grid's expected outcome was worked out on all 20 paylines and 5 column lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "engine/GridEvaluator.h"
#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

struct GridCase {
    const char* name;
    const char* rows;
    uint32_t lines, bet;
    uint32_t slotPrize;  // credits, already times the bet
    SlotState state;
    uint32_t multiplier;
    uint32_t lineMask, iconMask;
    bool losing;  // no prize and no bonus: the spin takes the losing-grid draw
};

class Evaluation : public EngineTest {
protected:
    void playCase(const GridCase& c) {
        initEngine();
        setLinesAndBet(c.lines, c.bet);
        queueSpin(grid(c.rows), c.losing);
        ASSERT_EQ(slot->play(), 0);
    }
    void expectOutcome(const GridCase& c) {
        SCOPED_TRACE(std::string(c.name) + " " + c.rows);
        EXPECT_EQ(describe(slot->getSlotIcons()), describe(grid(c.rows)));
        EXPECT_EQ(slot->getSlotPrize(), c.slotPrize);
        EXPECT_EQ(slot->getState(), c.state);
        EXPECT_EQ(slot->getBonusMultiplier(), c.multiplier);
        EXPECT_EQ(slot->getLinePrizeMask(), c.lineMask);
        EXPECT_EQ(slot->getIconPrizeMask(), c.iconMask);
        EXPECT_EQ(slot->getBonusPrize(), 0u);
    }
};

// One line played: only payline 0, the middle row, counts, so each case is one paytable row.
// Bet 2 shows the multiplication by the bet.
TEST_F(Evaluation, MiddleRowAgainstThePaytable) {
    const GridCase cases[] = {
        {"symbol 4 on any three cells (row 34)", "01010 41414 10101", 1, 2, 20, SlotState::BET, 0,
         0x1, 0x2a0, false},
        {"four 0 in columns 0..3 (row 49)", "01010 00001 10101", 1, 2, 4, SlotState::BET, 0, 0x1,
         0x1e0, false},
        {"four 0 in columns 1..4 (row 48)", "01010 10000 10101", 1, 2, 6, SlotState::BET, 0, 0x1,
         0x3c0, false},
        {"three 0 pay nothing", "01010 00010 10101", 1, 2, 0, SlotState::BET, 0, 0x0, 0x0, true},
        {"five 5: bonus 4, +3 only (row 50)", "01010 55555 10101", 1, 2, 0, SlotState::BONUS4, 3,
         0x1, 0x3e0, false},
        {"four 5: bonus 4, +2 (row 56)", "01010 55551 10101", 1, 2, 0, SlotState::BONUS4, 2, 0x1,
         0x1e0, false},
        {"five 6 (row 5)", "01010 66666 10101", 1, 2, 4000, SlotState::BET, 0, 0x1, 0x3e0, false},
        {"four 6: bonus 2, +2 (row 51)", "01010 66661 10101", 1, 2, 0, SlotState::BONUS2, 2, 0x1,
         0x1e0, false},
        {"three 7: bonus 1 (row 58)", "01010 77711 10101", 1, 2, 0, SlotState::BONUS1, 1, 0x1, 0xe0,
         false},
        {"three 8: bonus 5 (row 53)", "01010 88811 10101", 1, 2, 0, SlotState::BONUS5, 1, 0x1, 0xe0,
         false},
        {"four 8 in columns 1..4 (row 7)", "01010 18888 10101", 1, 2, 2000, SlotState::BET, 0, 0x1,
         0x3c0, false},
        {"five 3 (row 14)", "01010 33333 10101", 1, 2, 300, SlotState::BET, 0, 0x1, 0x3e0, false},
        {"three adjacent 1 (row 45)", "01010 11123 10101", 1, 2, 10, SlotState::BET, 0, 0x1, 0xe0,
         false},
        {"three 1 not adjacent pay nothing", "01010 12121 10101", 1, 2, 0, SlotState::BET, 0, 0x0,
         0x0, true},
        // Jackpot rows with the jackpot off: the line and its cells are marked, nothing is paid,
        // there is no fall-back to the 200 of row 10, and the grid counts as a losing one.
        {"five 9 with the jackpot off (row 0)", "01010 99999 10101", 1, 2, 0, SlotState::BET, 0,
         0x1, 0x3e0, true},
        {"four 9 in columns 1..4 with the jackpot off (row 2)", "01010 19999 10101", 1, 2, 0,
         SlotState::BET, 0, 0x1, 0x3c0, true},
        // 200 x bet for three 9; with three 9 on the grid and 200 >= 20 x bet the dice follow.
        {"three 9 (row 10) and the dice", "01010 99911 10101", 1, 2, 400, SlotState::BONUS6, 0, 0x1,
         0xe0, false},
    };
    for (const GridCase& c : cases) {
        playCase(c);
        expectOutcome(c);
        EXPECT_EQ(slot->getJackpot1Prize() + slot->getJackpot2Prize(), 0u) << c.name;
        freshEngine();
    }
}

// Every payline and column line of the whole grid, at 20, 21 and 25 lines.
TEST_F(Evaluation, WholeGrids) {
    const GridCase cases[] = {
        {"columns at 20 lines: no column line", "01234 01234 01234", 20, 1, 0, SlotState::BET, 0,
         0x0, 0x0, true},
        {"columns at 21 lines: column 0 only", "01234 01234 01234", 21, 1, 10, SlotState::BET, 0,
         0x100000, 0x421, false},
        {"columns at 25 lines: all five", "01234 01234 01234", 25, 1, 150, SlotState::BET, 0,
         0x1f00000, 0x7fff, false},
        {"columns at 25 lines, bet 3", "01234 01234 01234", 25, 3, 450, SlotState::BET, 0,
         0x1f00000, 0x7fff, false},
        // A column of 9 pays 300 x bet; its three 9 then start the dice.
        {"column of 9", "91010 93232 90101", 25, 1, 300, SlotState::BONUS6, 0, 0x100000, 0x421,
         false},
        {"column of 9 at 20 lines", "91010 93232 90101", 20, 1, 0, SlotState::BET, 0, 0x0, 0x0,
         true},
        {"column of 8: bonus 5", "81010 83232 80101", 25, 1, 0, SlotState::BONUS5, 1, 0x100000,
         0x421, false},
        {"two columns of 5 add up", "51015 53235 50105", 25, 1, 0, SlotState::BONUS4, 2, 0x1100000,
         0x4631, false},
        {"two columns of 5 at 21 lines", "51015 53235 50105", 21, 1, 0, SlotState::BONUS4, 1,
         0x100000, 0x421, false},
        // Three 5 in columns 0..2 of the lower row lie on paylines 2, 7, 14, 16 and 18 (+1 each);
        // the column of 5 adds one more at 21 lines and above.
        {"five lines and a column of 5", "51010 53232 55501", 25, 1, 0, SlotState::BONUS4, 6,
         0x154084, 0x1c21, false},
        {"five lines of 5 at 20 lines", "51010 53232 55501", 20, 1, 0, SlotState::BONUS4, 5,
         0x54084, 0x1c20, false},
        // Table prizes of exactly 20 (three 1 on paylines 1, 8, 15 and 17) with three 9: dice.
        {"dice at exactly 20 x bet", "01119 23232 19191", 25, 1, 20, SlotState::BONUS6, 0, 0x28102,
         0xe, false},
        // The same grid at bet 2: table prizes 20 are below 20 x 2.
        {"no dice below 20 x bet at bet 2", "01119 23232 19191", 25, 2, 40, SlotState::BET, 0,
         0x28102, 0xe, false},
        // Table prizes 19 (2 + 5 + 5 + 2 + 5 on paylines 1, 2, 12, 15, 18) with four 9: no dice.
        {"no dice one below 20 x bet", "00009 23299 10111", 25, 1, 19, SlotState::BET, 0, 0x49006,
         0x700f, false},
    };
    for (const GridCase& c : cases) {
        playCase(c);
        expectOutcome(c);
        freshEngine();
    }
}

// Five 9 on the middle row: payline 0 matches the jackpot 1 row, and payline 19 crosses the
// middle row in columns 1..3 and pays 200 x bet; with three 9 or more the dice follow. The jackpot
// is on from bet 2 only: at bet 1 the row is marked and nothing more is paid; at bet 2 it wins
// jackpot 1, which includes this spin's own contribution (its price, in hundredths).
TEST_F(Evaluation, FiveNinesOnTheMiddleRowWinJackpotOneFromBetTwo) {
    constexpr uint32_t kWon = (SlotDefs::JACKPOT1_MIN + 50) / 100;
    const struct {
        GridCase grid;
        uint32_t jackpotsPaid, jackpot1Prize;
        uint32_t jackpot1After, jackpot2After;  // hundredths
        uint32_t credit;
    } cases[] = {
        {{"five 9, bet 1", "01010 99999 10101", 25, 1, 200, SlotState::BONUS6, 0, 0x80001, 0x3e0,
          false},
         0,
         0,
         SlotDefs::JACKPOT1_MIN + 25,
         SlotDefs::JACKPOT2_MIN + 25,
         10000u - 25 + 200},
        {{"five 9, bet 2", "01010 99999 10101", 25, 2, 400, SlotState::BONUS6, 0, 0x80001, 0x3e0,
          false},
         1,
         kWon,
         SlotDefs::JACKPOT1_MIN,
         SlotDefs::JACKPOT2_MIN + 50,
         10000u - 50 + 400 + kWon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid.name);
        playCase(c.grid);
        expectOutcome(c.grid);
        EXPECT_EQ(SlotTestAccess::payJackpot(*slot), c.jackpotsPaid);
        EXPECT_EQ(slot->getJackpot1Prize(), c.jackpot1Prize);
        EXPECT_EQ(slot->getJackpot2Prize(), 0u);
        EXPECT_EQ(data().jackpot1, c.jackpot1After);
        EXPECT_EQ(data().jackpot2, c.jackpot2After);
        EXPECT_EQ(slot->countJackpot, int32_t(c.jackpotsPaid));
        EXPECT_EQ(slot->creditOutJackpot, int64_t(c.jackpot1Prize));
        EXPECT_EQ(slot->getCreditOut(), int64_t(c.jackpot1Prize) + c.grid.slotPrize);
        EXPECT_EQ(slot->getCredit(), c.credit);
        freshEngine();
    }
}

// Four 9 in columns 0..3 of the top row: paylines 1 and 15 match the jackpot 2 rows, paylines
// 8, 13 and 17 pay 200 each.
TEST_F(Evaluation, FourNinesWinJackpotTwoAtBetThree) {
    const GridCase c = {"four 9, bet 3",
                        "99990 23232 10101",
                        25,
                        3,
                        1800,
                        SlotState::BONUS6,
                        0,
                        0x2a102,
                        0xf,
                        false};
    playCase(c);
    expectOutcome(c);
    const uint32_t won = (SlotDefs::JACKPOT2_MIN + 75) / 100;
    EXPECT_EQ(SlotTestAccess::payJackpot(*slot), 2u);
    EXPECT_EQ(slot->getJackpot2Prize(), won);
    EXPECT_EQ(slot->getJackpot1Prize(), 0u);
    EXPECT_EQ(data().jackpot2, SlotDefs::JACKPOT2_MIN);
    EXPECT_EQ(data().jackpot1, SlotDefs::JACKPOT1_MIN + 75);
    EXPECT_EQ(slot->countJackpot, 1);
    EXPECT_EQ(slot->getCredit(), 10000u - 75 + 1800 + won);
}

// Three 7 on the top row start bonus 1, three 5 on the lower row bonus 4: the grid fails and
// the next grid drawn is the one shown.
TEST_F(Evaluation, TwoDifferentBonusGamesAreDrawnAgain) {
    initEngine();
    const uint64_t drawsBefore = slot->gridDraws;
    queueGrid(random, grid("77710 23232 10555"));
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(kColumns));
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getSlotPrize(), 150u);
    EXPECT_EQ(slot->getBonusMultiplier(), 0u);
    EXPECT_EQ(slot->gridDraws - drawsBefore, 2u);
    // 30 symbol draws and the sena ball: a failed grid takes no losing-grid draw.
    ASSERT_EQ(random.calls.size(), 31u);
    for (int n = 0; n < 30; ++n)
        EXPECT_TRUE(isSymbolDraw(random.calls[n])) << n;
}

// The plain reading of the line paytable: the first row whose named symbols all lie on the
// payline, or -1.
int plainFirstRow(const std::array<uint8_t, 5>& symbols) {
    for (int row = 0; row < SlotDefs::prizeLineRows(); ++row) {
        bool matches = true;
        for (int k = 0; k < 5; ++k) {
            const int32_t wanted = SlotDefs::prizeLine[row][k];
            if (wanted >= 1 && symbols[k] != wanted - 1) matches = false;
        }
        if (matches) return row;
    }
    return -1;
}

// Every five-symbol pattern on every payline: the filter and the row found (-1 for none) agree
// with the plain reading. The cells off the payline differ from the payline's own in each column,
// so a lookup that reads a wrong cell shows.
TEST(PaylineRows, EveryPatternOnEveryPaylineAgreesWithThePlainReading) {
    for (int line = 0; line < SlotDefs::kPaylines; ++line) {
        int disagreements = 0;
        for (int pattern = 0; pattern < 100000; ++pattern) {
            std::array<uint8_t, 5> symbols;
            SlotGrid grid;
            for (int k = 4, rest = pattern; k >= 0; --k, rest /= 10) {
                symbols[k] = uint8_t(rest % 10);
                for (int r = 0; r < 3; ++r)
                    grid[k][r] = uint8_t((symbols[k] + 1 + r) % 10);
                grid[k][SlotDefs::line[line][k]] = symbols[k];
            }
            const int expected = plainFirstRow(symbols);
            const bool matched =
                detail::matchedPaylines(grid, std::make_index_sequence<20>{}) >> line & 1u;
            const int found = detail::paylineRow(grid, line);
            if ((found != expected || matched != (expected >= 0)) && ++disagreements <= 3) {
                ADD_FAILURE() << "payline " << line << " pattern " << pattern << ": row " << found
                              << " (matched " << matched << "), plain reading " << expected;
            }
        }
        EXPECT_EQ(disagreements, 0) << "payline " << line;
    }
}

TEST(BonusCodes, TensDigitChoosesTheGameAndUnitsAddUp) {
    const struct {
        int32_t code;
        SlotState state;
    } cases[] = {{1, SlotState::BONUS5},
                 {11, SlotState::BONUS1},
                 {22, SlotState::BONUS2},
                 {33, SlotState::BONUS4}};
    for (const auto& c : cases) {
        GridOutcome outcome;
        ASSERT_TRUE(addBonusState(outcome, c.code)) << c.code;
        ASSERT_TRUE(addBonusState(outcome, c.code)) << "the same game again";
        EXPECT_EQ(outcome.state, c.state) << c.code;
        EXPECT_EQ(outcome.bonusMultiplier, 2 * (c.code % 10)) << c.code;
    }
    GridOutcome outcome;
    EXPECT_FALSE(addBonusState(outcome, 41)) << "tens digit above 3";
    EXPECT_EQ(outcome.state, SlotState::BET);
    ASSERT_TRUE(addBonusState(outcome, 11));
    EXPECT_FALSE(addBonusState(outcome, 31)) << "a second, different game";
    EXPECT_EQ(outcome.state, SlotState::BONUS1);
    EXPECT_EQ(outcome.bonusMultiplier, 1);
}

}  // namespace
}  // namespace selva::test
