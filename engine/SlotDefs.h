#pragma once
// The fixed tables of the game's mathematics: paylines, line and column paytables, and the
// bad-luck refunds. Symbols are written as index + 1 in the paytables, -1 meaning any symbol.

#include <array>
#include <cstdint>

namespace selva {

struct SlotDefs {
    static constexpr uint32_t JACKPOT1_MIN = 20000000;  // hundredths of a credit
    static constexpr uint32_t JACKPOT2_MIN = 10000000;

    // The rules that live outside the tables: jackpots are won only on all 25 lines at a bet of
    // 2 or more; the sena plays on 25 lines with balls 1..90; the dice game starts when three or
    // more cells show symbol 9 and the table prizes reach 20 x the bet.
    static constexpr int kJackpotLines = 25;
    static constexpr int kJackpotMinBet = 2;
    static constexpr int kSenaLines = 25;
    static constexpr int kSenaBalls = 90;
    static constexpr int kDiceSymbol = 9;
    static constexpr int kDiceMinSymbols = 3;
    static constexpr int kDicePrizeTimesBet = 20;

    static constexpr int kPaylines = 20;
    static constexpr int kColumns = 5;
    static constexpr int kRows = 3;
    static constexpr int kSymbols = 10;
    static constexpr int kCells = kColumns * kRows;      // cell n = row * kColumns + column
    static constexpr int kLines = kPaylines + kColumns;  // 20 paylines, then the 5 column lines

    // Bit k set for every line k played when `lines` lines are played (lines 0..lines-1).
    static constexpr uint32_t playedLinesMask(uint32_t lines) {
        return lines >= uint32_t(kLines) ? (1u << kLines) - 1u : (1u << lines) - 1u;
    }

    // line[i][k]: the grid row payline i crosses in reel column k.
    static constexpr std::array<std::array<uint8_t, 5>, 20> line = {{
        {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}, {0, 1, 2, 1, 0}, {2, 1, 0, 1, 2},
        {0, 0, 1, 2, 2}, {2, 2, 1, 0, 0}, {1, 2, 2, 2, 1}, {1, 0, 0, 0, 1}, {1, 0, 1, 2, 1},
        {1, 2, 1, 0, 1}, {2, 1, 0, 0, 0}, {0, 1, 2, 2, 2}, {0, 0, 0, 1, 2}, {2, 2, 2, 1, 0},
        {0, 0, 0, 0, 1}, {2, 2, 2, 2, 1}, {1, 0, 0, 0, 0}, {1, 2, 2, 2, 2}, {2, 1, 1, 1, 0},
    }};

    // Columns 0..4 the pattern, 7 the jackpot of a jackpot row, 8 the prize per unit of bet
    // (0 = jackpot row, negative = bonus code). Columns 5 and 6 are kept as the table has them.
    static constexpr std::array<std::array<int32_t, 9>, 67> prizeLine = {{
        {10, 10, 10, 10, 10, 39, 1, 1, 0},   {10, 10, 10, 10, -1, 38, 2, 2, 0},
        {-1, 10, 10, 10, 10, 38, 2, 2, 0},   {9, 9, 9, 9, 9, 37, 2, 0, 2000},
        {8, 8, 8, 8, 8, 36, 2, 0, 2000},     {7, 7, 7, 7, 7, 35, 2, 0, 2000},
        {9, 9, 9, 9, -1, 34, 3, 0, 1000},    {-1, 9, 9, 9, 9, 34, 3, 0, 1000},
        {8, 8, 8, 8, -1, 33, 4, 0, 500},     {-1, 8, 8, 8, 8, 33, 4, 0, 500},
        {10, 10, 10, -1, -1, 32, 4, 0, 200}, {-1, 10, 10, 10, -1, 32, 4, 0, 200},
        {-1, -1, 10, 10, 10, 32, 4, 0, 200}, {5, 5, 5, 5, 5, 31, 4, 0, 200},
        {4, 4, 4, 4, 4, 30, 4, 0, 150},      {3, 3, 3, 3, 3, 29, 4, 0, 100},
        {2, 2, 2, 2, 2, 28, 4, 0, 50},       {5, 5, 5, 5, -1, 27, 4, 0, 50},
        {5, 5, 5, -1, 5, 27, 4, 0, 50},      {5, 5, -1, 5, 5, 27, 4, 0, 50},
        {5, -1, 5, 5, 5, 27, 4, 0, 50},      {-1, 5, 5, 5, 5, 27, 4, 0, 50},
        {4, 4, 4, 4, -1, 26, 4, 0, 40},      {-1, 4, 4, 4, 4, 26, 4, 0, 40},
        {3, 3, 3, 3, -1, 25, 4, 0, 30},      {-1, 3, 3, 3, 3, 25, 4, 0, 30},
        {1, 1, 1, 1, 1, 24, 4, 0, 25},       {2, 2, 2, 2, -1, 23, 4, 0, 10},
        {-1, 2, 2, 2, 2, 23, 4, 0, 10},      {5, 5, 5, -1, -1, 22, 4, 0, 10},
        {5, 5, -1, 5, -1, 22, 4, 0, 10},     {5, -1, 5, 5, -1, 22, 4, 0, 10},
        {-1, 5, 5, 5, -1, 22, 4, 0, 10},     {5, 5, -1, -1, 5, 22, 4, 0, 10},
        {5, -1, 5, -1, 5, 22, 4, 0, 10},     {-1, 5, 5, -1, 5, 22, 4, 0, 10},
        {5, -1, -1, 5, 5, 22, 4, 0, 10},     {-1, 5, -1, 5, 5, 22, 4, 0, 10},
        {-1, -1, 5, 5, 5, 22, 4, 0, 10},     {4, 4, 4, -1, -1, 21, 4, 0, 7},
        {-1, 4, 4, 4, -1, 21, 4, 0, 7},      {-1, -1, 4, 4, 4, 21, 4, 0, 7},
        {3, 3, 3, -1, -1, 20, 4, 0, 7},      {-1, 3, 3, 3, -1, 20, 4, 0, 7},
        {-1, -1, 3, 3, 3, 20, 4, 0, 7},      {2, 2, 2, -1, -1, 19, 4, 0, 5},
        {-1, 2, 2, 2, -1, 19, 4, 0, 5},      {-1, -1, 2, 2, 2, 18, 4, 0, 5},
        {-1, 1, 1, 1, 1, 17, 4, 0, 3},       {1, 1, 1, 1, -1, 17, 4, 0, 2},
        {6, 6, 6, 6, 6, 16, 8, 0, -33},      {7, 7, 7, 7, -1, 15, 8, 0, -22},
        {-1, 7, 7, 7, 7, 15, 8, 0, -22},     {9, 9, 9, -1, -1, 14, 4, 0, -1},
        {-1, 9, 9, 9, -1, 14, 4, 0, -1},     {-1, -1, 9, 9, 9, 14, 4, 0, -1},
        {6, 6, 6, 6, -1, 13, 8, 0, -32},     {-1, 6, 6, 6, 6, 13, 8, 0, -32},
        {8, 8, 8, -1, -1, 12, 4, 0, -11},    {-1, 8, 8, 8, -1, 12, 4, 0, -11},
        {-1, -1, 8, 8, 8, 12, 4, 0, -11},    {7, 7, 7, -1, -1, 11, 4, 0, -21},
        {-1, 7, 7, 7, -1, 11, 4, 0, -21},    {-1, -1, 7, 7, 7, 11, 4, 0, -21},
        {6, 6, 6, -1, -1, 10, 4, 0, -31},    {-1, 6, 6, 6, -1, 10, 4, 0, -31},
        {-1, -1, 6, 6, 6, 10, 4, 0, -31},
    }};

    // Row s: symbol s on all three cells of a column. Column 3 is the prize, encoded as above.
    static constexpr std::array<std::array<int32_t, 4>, 10> prizeCol = {{
        {1, 0, 3, 10},
        {2, 1, 3, 20},
        {3, 2, 3, 30},
        {4, 3, 3, 40},
        {5, 4, 3, 50},
        {6, 5, 3, -31},
        {7, 6, 3, -21},
        {8, 7, 3, -11},
        {9, 8, 3, -1},
        {10, 9, 3, 300},
    }};

    static constexpr std::array<int32_t, 3> BADLUCKCOUNT = {6, 7, 8};
    static constexpr std::array<int32_t, 3> BADLUCKPRIZE = {50, 100, 500};

    // The symbol weights of the random draw, symbols 0..9 (sum 113).
    static constexpr std::array<int32_t, 10> symbolWeights = {24, 22, 19, 15, 13, 4, 4, 4, 4, 4};

    static constexpr int prizeLineRows() { return int(prizeLine.size()); }
};

}  // namespace selva
