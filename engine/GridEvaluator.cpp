/*
 * Builds the evaluator's lookup tables at compile time, so that the prize row for five symbols is
 * found by index instead of by a search through the rows. Five symbols form a decimal code, one
 * digit a column, and markMatches() enters each prize row under every code it accepts. The
 * functions at the end fill a grid's outcome and merge bonus codes into it.
 */
#include "engine/GridEvaluator.h"

#include <array>

#include "engine/SlotDefs.h"

namespace selva {
namespace detail {
namespace {

// Rows are taken in priority order, and a pattern keeps the first row that matches it.
constexpr void markMatches(EvalTables& t, int row, int column, int code) {
    // All five digits are set. firstRow holds the row plus one, leaving 0 for no match. anyRow
    // packs ten codes a word: code 1234 is bit 4 of word 123.
    if (column == 5) {
        if (t.firstRow[code] == 0) t.firstRow[code] = uint8_t(row + 1);
        t.anyRow[code / 10] |= uint16_t(1u << (code % 10));
        return;
    }
    const int32_t value = SlotDefs::prizeLine[row][column];
    // Zero or less accepts any symbol, so the search branches ten ways; a row with two such
    // columns marks 100 codes.
    if (value <= 0) {
        for (int symbol = 0; symbol < 10; ++symbol)
            markMatches(t, row, column + 1, code * 10 + symbol);
    } else {
        // Table symbols count from 1, digits from 0.
        markMatches(t, row, column + 1, code * 10 + (value - 1));
    }
}

constexpr EvalTables makeTables() {
    EvalTables t;
    for (int row = 0; row < SlotDefs::prizeLineRows(); ++row) {
        const auto& entry = SlotDefs::prizeLine[row];
        t.rowPrize[row] = entry[8];
        t.rowJackpot[row] = uint16_t(entry[7]);
        for (int k = 0; k < 5; ++k) {
            // One bit for each column that names a symbol; open columns stay clear.
            if (entry[k] >= 1) t.rowColumns[row] |= uint8_t(1 << k);
        }
        markMatches(t, row, 0, 0);
    }
    for (int i = 0; i < SlotDefs::kPaylines; ++i) {
        // Every subset of the five columns gets its cell mask in advance. A cell's bit is its line
        // value times 5 plus the column: value 2 in column 3 is bit 13.
        for (int columns = 0; columns < 32; ++columns) {
            uint16_t cells = 0;
            for (int k = 0; k < 5; ++k) {
                if (columns & (1 << k)) cells |= uint16_t(1u << (SlotDefs::line[i][k] * 5 + k));
            }
            t.lineCells[i][columns] = cells;
        }
    }
    return t;
}

}  // namespace

constinit const EvalTables kEvalTables = makeTables();

}  // namespace detail

// The tens digit picks the bonus and the units add to the multiplier: 23 selects BONUS2 and adds
// 3. A grid holds one kind of bonus, so a code of another kind is refused with the outcome
// unchanged, while a repeat of the same kind adds up.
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
    GridOutcome outcome;
    // The payline rows are written straight into the outcome being returned, and ok records
    // whether the evaluation succeeded.
    outcome.ok = evaluateGridInto(grid, rules, outcome, outcome.paylineRows);
    return outcome;
}

}  // namespace selva
