#pragma once
// Fast evaluation of a grid against the paytables. Every five-symbol line pattern (10^5 of
// them) is resolved once to the first paytable row it matches, so a line costs one lookup;
// the results are exactly those of trying the rows in order.

#include <array>
#include <cstdint>

#include "engine/SlotData.h"
#include "engine/SlotDefs.h"

namespace selva {

struct GridOutcome {
    bool ok = true;             // false: two different bonus games, or a refused bonus code
    uint32_t tablePrize = 0;    // sum of table prizes, not yet multiplied by the bet
    uint16_t payJackpot = 0;    // 0 none, 1 or 2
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
constexpr std::array<uint8_t, 113> makeSymbolOfDraw() {
    std::array<uint8_t, 113> table{};
    std::size_t draw = 0;
    for (std::size_t symbol = 0; symbol < SlotDefs::symbolWeights.size(); ++symbol) {
        for (int32_t w = 0; w < SlotDefs::symbolWeights[symbol]; ++w) table[draw++] = uint8_t(symbol);
    }
    return table;
}
inline constexpr std::array<uint8_t, 113> kSymbolOfDraw = makeSymbolOfDraw();
}  // namespace detail

// Maps a uniform draw in [0, 113) to a symbol by the symbol weights: the symbol whose running
// weight sum first exceeds the draw, looked up instead of walked.
inline uint8_t symbolForDraw(int32_t draw) {
    return uint32_t(draw) < detail::kSymbolOfDraw.size() ? detail::kSymbolOfDraw[uint32_t(draw)] : 0;
}

// The same for a draw known to lie in [0, 113), as the default random source guarantees.
inline uint8_t symbolForDrawInRange(uint32_t draw) { return detail::kSymbolOfDraw[draw]; }

}  // namespace selva
