#include "engine/GridEvaluator.h"

#include <array>
#include <utility>

#include "engine/SlotDefs.h"

namespace selva {
namespace {

constexpr int kPatterns = 100000;  // five symbols of ten

struct Tables {
    std::array<uint8_t, kPatterns> firstRow{};  // 0: no row matches; else row + 1
    // Entry p / 10, bit p % 10: pattern p matches some row. Small enough for the first-level
    // cache, so the many lines that win nothing cost no trip to the larger table.
    std::array<uint16_t, kPatterns / 10> anyRow{};
    std::array<int32_t, 67> rowPrize{};
    std::array<uint16_t, 67> rowJackpot{};
    std::array<uint8_t, 67> rowColumns{};  // bit k: the pattern names a symbol in column k
    std::array<std::array<uint16_t, 32>, 20> lineCells{};  // payline, columns -> cell bits

    Tables() {
        fillRows();
        fillLineCells();
    }

    // Rows are taken in priority order, and a pattern keeps the first row that matches it.
    void fillRows() {
        for (int row = 0; row < SlotDefs::prizeLineRows(); ++row) {
            const auto& entry = SlotDefs::prizeLine[row];
            rowPrize[row] = entry[8];
            rowJackpot[row] = uint16_t(entry[7]);
            for (int k = 0; k < 5; ++k) {
                if (entry[k] >= 1) rowColumns[row] |= uint8_t(1 << k);
            }
            markMatches(row, 0, 0);
        }
    }

    void markMatches(int row, int column, int code) {
        if (column == 5) {
            if (firstRow[code] == 0) firstRow[code] = uint8_t(row + 1);
            anyRow[code / 10] |= uint16_t(1u << (code % 10));
            return;
        }
        const int32_t value = SlotDefs::prizeLine[row][column];
        if (value <= 0) {
            for (int symbol = 0; symbol < 10; ++symbol) markMatches(row, column + 1, code * 10 + symbol);
        } else {
            markMatches(row, column + 1, code * 10 + (value - 1));
        }
    }

    void fillLineCells() {
        for (int i = 0; i < SlotDefs::kPaylines; ++i) {
            for (int columns = 0; columns < 32; ++columns) {
                uint16_t cells = 0;
                for (int k = 0; k < 5; ++k) {
                    if (columns & (1 << k)) cells |= uint16_t(1u << (SlotDefs::line[i][k] * 5 + k));
                }
                lineCells[i][columns] = cells;
            }
        }
    }

};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

// The first four symbols of a payline as the digits of a four-digit number: the sum of a
// two-digit number from columns 0 and 1 and one from columns 2 and 3. There are only nine of
// each (three rows by three), so they are added up once for all twenty paylines.
struct PairSums {
    std::array<int32_t, 9> front;  // [row0 * 3 + row1]: symbol0 * 1000 + symbol1 * 100
    std::array<int32_t, 9> back;   // [row2 * 3 + row3]: symbol2 * 10 + symbol3
};

PairSums pairSums(const SlotGrid& grid) {
    PairSums sums;
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            sums.front[a * 3 + b] = grid[0][a] * 1000 + grid[1][b] * 100;
            sums.back[a * 3 + b] = grid[2][a] * 10 + grid[3][b];
        }
    }
    return sums;
}

template <std::size_t I>
int32_t paylinePrefix(const PairSums& sums) {
    constexpr auto rows = SlotDefs::line[I];
    return sums.front[rows[0] * 3 + rows[1]] + sums.back[rows[2] * 3 + rows[3]];
}

// Bit i set: payline i matches some paytable row. Only the filter runs for every payline; the
// few that match are looked up again in full.
template <std::size_t... I>
uint32_t matchedPaylines(const SlotGrid& grid, const Tables& t, std::index_sequence<I...>) {
    const PairSums sums = pairSums(grid);
    return (((uint32_t(t.anyRow[paylinePrefix<I>(sums)]) >> grid[4][SlotDefs::line[I][4]] & 1u) << I) | ...);
}

// The five symbols of payline `line` as the digits of a five-digit number.
int32_t paylinePattern(const SlotGrid& grid, int line) {
    int32_t pattern = 0;
    for (int k = 0; k < 5; ++k) pattern = pattern * 10 + grid[k][SlotDefs::line[line][k]];
    return pattern;
}

// Table prize p: > 0 credits per unit of bet, < 0 a bonus code. False when the code is refused.
bool applyPrize(GridOutcome& outcome, int32_t prize) {
    if (prize > 0) {
        outcome.tablePrize += uint32_t(prize);
        return true;
    }
    return addBonusState(outcome, -prize);
}

}  // namespace

bool addBonusState(GridOutcome& outcome, int32_t code) {
    static constexpr SlotState kByTens[] = {SlotState::BONUS5, SlotState::BONUS1, SlotState::BONUS2,
                                            SlotState::BONUS4};
    const int32_t tens = code / 10;
    if (tens < 0 || tens > 3) return false;
    const SlotState next = kByTens[tens];
    if (outcome.state != SlotState::BET && outcome.state != next) return false;
    outcome.state = next;
    outcome.bonusMultiplier = uint16_t(outcome.bonusMultiplier + code % 10);
    return true;
}

GridOutcome evaluateGrid(const SlotGrid& grid, const GridRules& rules) {
    const Tables& t = tables();
    GridOutcome outcome;
    const bool jackpotOn = rules.lines >= SlotDefs::kJackpotLines && rules.bet >= SlotDefs::kJackpotMinBet;

    const int paylines = rules.lines < 20 ? rules.lines : 20;
    uint32_t matched = matchedPaylines(grid, t, std::make_index_sequence<20>{}) & ((1u << paylines) - 1);

    // Lines in increasing order, as the evaluation must stop at the first refused bonus.
    for (; matched != 0; matched &= matched - 1) {
        const int i = __builtin_ctz(matched);
        const int row = t.firstRow[paylinePattern(grid, i)] - 1;
        const int32_t prize = t.rowPrize[row];
        if (prize == 0) {
            outcome.payJackpot = jackpotOn ? t.rowJackpot[row] : 0;
        } else if (!applyPrize(outcome, prize)) {
            outcome.ok = false;
            return outcome;
        }
        outcome.linePrizeMask |= 1u << i;
        outcome.iconPrizeMask |= t.lineCells[i][t.rowColumns[row]];
        outcome.paylineRows[i] = uint8_t(row);
    }

    // Full columns as a mask, without a branch per column: most grids have none.
    uint32_t fullColumns = 0;
    for (int c = 0; c < 5; ++c) {
        const bool full = (grid[c][0] == grid[c][1]) & (grid[c][1] == grid[c][2]);
        fullColumns |= uint32_t(full) << c;
    }
    const int columnLines = rules.lines > 20 ? rules.lines - 20 : 0;
    for (fullColumns &= (1u << columnLines) - 1; fullColumns != 0; fullColumns &= fullColumns - 1) {
        const int c = __builtin_ctz(fullColumns);
        if (!applyPrize(outcome, SlotDefs::prizeCol[grid[c][0]][3])) {
            outcome.ok = false;
            return outcome;
        }
        outcome.linePrizeMask |= 1u << (20 + c);
        outcome.iconPrizeMask |= (1u << c) | (1u << (c + 5)) | (1u << (c + 10));
    }

    if (rules.useDice && outcome.tablePrize >= uint32_t(SlotDefs::kDicePrizeTimesBet) * rules.bet) {
        int nines = 0;
        for (const auto& column : grid) {
            for (uint8_t symbol : column) nines += symbol == SlotDefs::kDiceSymbol;
        }
        if (nines >= SlotDefs::kDiceMinSymbols) {
            if (outcome.state != SlotState::BET) {
                outcome.ok = false;
                return outcome;
            }
            outcome.state = SlotState::BONUS6;
        }
    }
    return outcome;
}

}  // namespace selva
