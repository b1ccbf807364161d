/*
 * Plain values that Slot keeps as one record; a step whose save fails gets the whole record put
 * back, so a field added here is rolled back too.
 */
#pragma once
// The game record and the engine's phase.

#include <array>
#include <cstdint>

namespace selva {

enum class SlotState : int32_t {
    BET = 0,
    BONUS1 = 1,
    BONUS2 = 2,
    BONUS3 = 3,
    BONUS4 = 4,
    BONUS5 = 5,
    BONUS6 = 6,
};

// slot[column][row]: columns 0..4 left to right, rows 0..2 top to bottom.
using SlotGrid = std::array<std::array<uint8_t, 3>, 5>;
using BonusBoard = std::array<int32_t, 12>;
using SenaNumbers = std::array<uint8_t, 6>;

struct SlotData {
    uint32_t credit = 0;
    uint32_t slotPrize = 0;
    uint32_t bonusPrize = 0;
    BonusBoard bonusValues{};
    uint32_t lastDailyCredit = 0;
    // Both pots count hundredths of a credit: 20000000 reads as 200000 through getJackpot1().
    uint32_t jackpot1 = 0;
    uint32_t jackpot2 = 0;
    int64_t creditIn = 0;
    int64_t creditOut = 0;
    SlotState state = SlotState::BET;
    // The starting zeros are out of range; Slot::getBetPrice() turns them into 25 lines at bet 1.
    uint16_t lines = 0;
    uint16_t bet = 0;
    uint16_t bonusMultiplier = 0;
    uint16_t lastSena = 0;
    uint16_t senaMask = 0;
    uint16_t flags = 0;
    SlotGrid slot{};
    SenaNumbers sena{};
    uint8_t badLuckCount = 0;
};

}  // namespace selva
