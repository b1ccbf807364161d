#pragma once
// Fast evaluation of a grid against the paytables. Every five-symbol line pattern (10^5 of
// them) is resolved once to the first paytable row it matches, so a line costs one lookup;
// the results are exactly those of trying the rows in order.

#include <array>
#include <cstdint>
#include <utility>

#include "engine/SlotData.h"
#include "engine/SlotDefs.h"

namespace selva {

struct GridOutcome {
    bool ok = true;           // false: two different bonus games, or a refused bonus code
    uint32_t tablePrize = 0;  // sum of table prizes, not yet multiplied by the bet
    uint16_t payJackpot = 0;  // 0 none, 1 or 2
    SlotState state = SlotState::BET;
    uint16_t bonusMultiplier = 0;
    uint32_t linePrizeMask = 0;
    uint32_t iconPrizeMask = 0;
    // The paytable row each payline won by; set only where linePrizeMask has the line's bit.
    std::array<uint8_t, 20> paylineRows{};
};

struct GridRules {
    uint16_t lines = 25;
    uint16_t bet = 1;
    bool useDice = true;
};

// Enters the bonus state of code c = 10 * t + m, or refuses (false) when t is not 0..3 or
// another bonus game was already triggered.
bool addBonusState(GridOutcome& outcome, int32_t code);

// Evaluates paylines, column lines and the dice rule. On failure the outcome holds what the
// evaluation had reached when it stopped.
GridOutcome evaluateGrid(const SlotGrid& grid, const GridRules& rules);

namespace detail {

inline constexpr int kPatterns = 100000;  // five symbols of ten

struct EvalTables {
    std::array<uint8_t, kPatterns> firstRow{};  // 0: no row matches; else row + 1
    // Entry p / 10, bit p % 10: pattern p matches some row. Small enough for the first-level
    // cache, so the many lines that win nothing cost no trip to the larger table.
    std::array<uint16_t, kPatterns / 10> anyRow{};
    std::array<int32_t, 67> rowPrize{};
    std::array<uint16_t, 67> rowJackpot{};
    std::array<uint8_t, 67> rowColumns{};  // bit k: the pattern names a symbol in column k
    std::array<std::array<uint16_t, 32>, 20> lineCells{};  // payline, columns -> cell bits
};

// Built when the program is compiled.
extern const EvalTables kEvalTables;

// The first four symbols of a payline as the digits of a four-digit number: the sum of a
// two-digit number from columns 0 and 1 and one from columns 2 and 3. There are only nine of
// each (three rows by three), so they are added up once for all twenty paylines.
struct PairSums {
    std::array<int32_t, 9> front;  // [row0 * 3 + row1]: symbol0 * 1000 + symbol1 * 100
    std::array<int32_t, 9> back;   // [row2 * 3 + row3]: symbol2 * 10 + symbol3
};

[[gnu::always_inline]] inline PairSums pairSums(const SlotGrid& grid) {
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
[[gnu::always_inline]] inline int32_t paylinePrefix(const PairSums& sums) {
    constexpr auto rows = SlotDefs::line[I];
    return sums.front[rows[0] * 3 + rows[1]] + sums.back[rows[2] * 3 + rows[3]];
}

// Bit i set: payline i matches some paytable row. Only the filter runs for every payline; the
// few that match are looked up again in full.
template <std::size_t... I>
[[gnu::always_inline]] inline uint32_t matchedPaylines(const SlotGrid& grid,
                                                       std::index_sequence<I...>) {
    const PairSums sums = pairSums(grid);
    return (
        ((uint32_t(kEvalTables.anyRow[paylinePrefix<I>(sums)]) >> grid[4][SlotDefs::line[I][4]] &
          1u)
         << I) |
        ...);
}

// The five symbols of payline `line` as the digits of a five-digit number.
[[gnu::always_inline]] inline int32_t paylinePattern(const SlotGrid& grid, int line) {
    int32_t pattern = 0;
    for (int k = 0; k < 5; ++k)
        pattern = pattern * 10 + grid[k][SlotDefs::line[line][k]];
    return pattern;
}

// The first row payline `line` matches, or -1.
[[gnu::always_inline]] inline int paylineRow(const SlotGrid& grid, int line) {
    return kEvalTables.firstRow[paylinePattern(grid, line)] - 1;
}

// Table prize p: > 0 credits per unit of bet, < 0 a bonus code. False when the code is refused.
[[gnu::always_inline]] inline bool applyPrize(GridOutcome& outcome, int32_t prize) {
    if (prize > 0) {
        outcome.tablePrize += uint32_t(prize);
        return true;
    }
    return addBonusState(outcome, -prize);
}

}  // namespace detail

// evaluateGrid for callers that keep the outcome in fields of their own, so that it can be
// inlined there: the payline rows go to `rows` (cleared first) instead of outcome.paylineRows,
// outcome.ok is not set but returned. `outcome` must start as a fresh GridOutcome.
[[gnu::always_inline]] inline bool evaluateGridInto(const SlotGrid& grid, const GridRules& rules,
                                                    GridOutcome& outcome,
                                                    std::array<uint8_t, 20>& rows) {
    using namespace detail;
    const EvalTables& t = kEvalTables;
    rows = {};
    const bool jackpotOn =
        rules.lines >= SlotDefs::kJackpotLines && rules.bet >= SlotDefs::kJackpotMinBet;

    const int paylines = rules.lines < 20 ? rules.lines : 20;
    uint32_t matched =
        matchedPaylines(grid, std::make_index_sequence<20>{}) & ((1u << paylines) - 1);

    // Full columns as a mask, without a branch per column: most grids have none. Found with
    // the paylines, while the grid's symbols are at hand; paid after them.
    uint32_t fullColumns = 0;
    for (int c = 0; c < 5; ++c) {
        const bool full = (grid[c][0] == grid[c][1]) & (grid[c][1] == grid[c][2]);
        fullColumns |= uint32_t(full) << c;
    }

    // Lines in increasing order, as the evaluation must stop at the first refused bonus.
    for (; matched != 0; matched &= matched - 1) {
        const int i = __builtin_ctz(matched);
        const int row = paylineRow(grid, i);
        const int32_t prize = t.rowPrize[row];
        if (prize == 0) {
            outcome.payJackpot = jackpotOn ? t.rowJackpot[row] : 0;
        } else if (!applyPrize(outcome, prize)) {
            return false;
        }
        outcome.linePrizeMask |= 1u << i;
        outcome.iconPrizeMask |= t.lineCells[i][t.rowColumns[row]];
        rows[i] = uint8_t(row);
    }

    const int columnLines = rules.lines > 20 ? rules.lines - 20 : 0;
    for (fullColumns &= (1u << columnLines) - 1; fullColumns != 0; fullColumns &= fullColumns - 1) {
        const int c = __builtin_ctz(fullColumns);
        if (!applyPrize(outcome, SlotDefs::prizeCol[grid[c][0]][3])) return false;
        outcome.linePrizeMask |= 1u << (20 + c);
        outcome.iconPrizeMask |= (1u << c) | (1u << (c + 5)) | (1u << (c + 10));
    }

    if (rules.useDice && outcome.tablePrize >= uint32_t(SlotDefs::kDicePrizeTimesBet) * rules.bet) {
        int nines = 0;
        for (const auto& column : grid) {
            for (uint8_t symbol : column)
                nines += symbol == SlotDefs::kDiceSymbol;
        }
        if (nines >= SlotDefs::kDiceMinSymbols) {
            if (outcome.state != SlotState::BET) return false;
            outcome.state = SlotState::BONUS6;
        }
    }
    return true;
}

namespace detail {
constexpr std::array<uint8_t, 113> makeSymbolOfDraw() {
    std::array<uint8_t, 113> table{};
    std::size_t draw = 0;
    for (std::size_t symbol = 0; symbol < SlotDefs::symbolWeights.size(); ++symbol) {
        for (int32_t w = 0; w < SlotDefs::symbolWeights[symbol]; ++w)
            table[draw++] = uint8_t(symbol);
    }
    return table;
}
inline constexpr std::array<uint8_t, 113> kSymbolOfDraw = makeSymbolOfDraw();
}  // namespace detail

// Maps a uniform draw in [0, 113) to a symbol by the symbol weights: the symbol whose running
// weight sum first exceeds the draw, looked up instead of walked.
inline uint8_t symbolForDraw(int32_t draw) {
    return uint32_t(draw) < detail::kSymbolOfDraw.size() ? detail::kSymbolOfDraw[uint32_t(draw)]
                                                         : 0;
}

// The same for a draw known to lie in [0, 113), as the default random source guarantees.
inline uint8_t symbolForDrawInRange(uint32_t draw) {
    return detail::kSymbolOfDraw[draw];
}

}  // namespace selva
