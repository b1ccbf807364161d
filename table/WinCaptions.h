#pragma once
// What each winning line of a spin paid, worked out with the engine's own grid evaluation, and
// the captions the table shows for them while the lines flash: "LINE 3 PAYS 25".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SlotData.h"

namespace selva::table {

struct LinePay {
    int line = 0;          // 0..19 the paylines, 20 + c the column line of column c
    uint32_t credits = 0;  // already multiplied by the bet
    bool operator==(const LinePay&) const = default;
};

// The lines of `linePrizeMask` that paid credits, in line order. A line whose win is a bonus
// game or a jackpot pays no credits here; its own screen tells of it.
std::vector<LinePay> linePays(const SlotGrid& grid, uint32_t lines, uint32_t bet,
                              uint32_t linePrizeMask);

// "LINE 3 PAYS 25", "COLUMN 2 PAYS 40", or in Portuguese "LINHA 3 PAGA 25": lines and columns
// counted from 1, as the leaves number them.
std::string linePayText(const LinePay& pay, bool portuguese);

}  // namespace selva::table
