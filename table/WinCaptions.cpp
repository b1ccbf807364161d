#include "table/WinCaptions.h"

#include "engine/GridEvaluator.h"

namespace selva::table {

namespace {
constexpr int kPaylines = 20;

// The table prize of the first `lines` lines; lines are evaluated in order, so one line's
// prize is the difference its line makes.
uint32_t tablePrizeOf(const SlotGrid& grid, int lines) {
    if (lines <= 0) return 0;
    return evaluateGrid(grid, GridRules{uint16_t(lines), 1, false}).tablePrize;
}
}  // namespace

std::vector<LinePay> linePays(const SlotGrid& grid, uint32_t lines, uint32_t bet,
                              uint32_t linePrizeMask) {
    std::vector<LinePay> pays;
    for (int k = 0; k < int(lines) && k < 25; ++k) {
        if (!((linePrizeMask >> k) & 1u)) continue;
        const uint32_t prize = tablePrizeOf(grid, k + 1) - tablePrizeOf(grid, k);
        if (prize > 0) pays.push_back({k, prize * bet});
    }
    return pays;
}

std::string linePayText(const LinePay& pay, bool portuguese) {
    const bool column = pay.line >= kPaylines;
    const std::string number = std::to_string(column ? pay.line - kPaylines + 1 : pay.line + 1);
    const std::string credits = std::to_string(pay.credits);
    if (portuguese) return (column ? "COLUNA " : "LINHA ") + number + " PAGA " + credits;
    return (column ? "COLUMN " : "LINE ") + number + " PAYS " + credits;
}

}  // namespace selva::table
