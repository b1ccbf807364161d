/*
 * Plays spins from a stream of random draws and leaves the outcome in public fields for
 * comparison. play() takes the price and feeds the jackpots, newSpin() draws grids until
 * checkPrizes() accepts one, playSena() draws the ball, and play() then pays the sum. The order
 * and number of draws are part of the result: one draw more, less or moved shifts what follows.
 * Call init() first, since the card and the grid start as zeros. A won bonus leaves state away
 * from BET, and play() refuses until the caller sets it back.
 */
#pragma once
// A deliberately plain reading of the spin rules: symbols drawn by walking the weights, every
// payline tried against the paytable rows in order. Slow, and kept only as the reference the
// fast engine must agree with, draw for draw.

#include <array>
#include <cstdint>

#include "engine/Services.h"
#include "engine/SlotData.h"
#include "engine/SlotDefs.h"

namespace selva::literal {

struct LiteralSlot {
    RandomSource& random;
    uint32_t credit = 10000;
    // Both pots count hundredths of a credit: play() adds the whole price to feed in one per cent,
    // and divides by 100 to pay.
    uint32_t jackpot1 = SlotDefs::JACKPOT1_MIN;
    uint32_t jackpot2 = SlotDefs::JACKPOT2_MIN;
    uint16_t lines = 25;
    uint16_t bet = 1;
    SlotGrid slot{};
    SenaNumbers sena{};
    uint16_t senaMask = 0;
    uint16_t lastSena = 0;
    SlotState state = SlotState::BET;
    uint32_t slotPrize = 0;
    uint16_t bonusMultiplier = 0;
    uint16_t payJackpot = 0;
    uint32_t jackpotWon = 0;
    uint32_t senaPrize = 0;
    uint32_t linePrizeMask = 0;
    uint32_t iconPrizeMask = 0;
    // Entries are not reset between spins; read one only where linePrizeMask has that payline's
    // bit.
    std::array<int, 20> lineRow{};  // the row each won payline matched first

    explicit LiteralSlot(RandomSource& r) : random(r) {}

    // The draws of start-up: six sena numbers, then a grid.
    void init() {
        randSena();
        shuffleIcons();
    }

    uint8_t randomIcon() {
        // The weights add up to 113, so a draw from 0 to 112 ends inside the loop. A draw of 24
        // fails against the first sum, 24, and passes at 46, giving symbol 1.
        static constexpr int32_t weights[10] = {24, 22, 19, 15, 13, 4, 4, 4, 4, 4};
        const int32_t r = random.range(0, 113);
        int32_t sum = 0;
        for (int s = 0; s < 10; ++s) {
            sum += weights[s];
            if (sum > r) return uint8_t(s);
        }
        return 0;
    }

    void shuffleIcons() {
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < 3; ++r)
                slot[c][r] = randomIcon();
        }
    }

    // The tens of the code pick the bonus and the units add to its multiplier: 23 gives BONUS2 and
    // 3. A second win of the same bonus adds up; a different one is refused before anything
    // changes.
    bool addBonusState(int32_t c) {
        const int32_t t = c / 10;
        if (t < 0 || t > 3) return false;
        const SlotState next[] = {SlotState::BONUS5, SlotState::BONUS1, SlotState::BONUS2,
                                  SlotState::BONUS4};
        if (state != SlotState::BET && state != next[t]) return false;
        state = next[t];
        bonusMultiplier = uint16_t(bonusMultiplier + c % 10);
        return true;
    }

    bool checkPrizes() {
        payJackpot = 0;
        linePrizeMask = 0;
        iconPrizeMask = 0;
        slotPrize = 0;
        bonusMultiplier = 0;
        state = SlotState::BET;
        const int paylines = lines < 20 ? lines : 20;
        for (int i = 0; i < paylines; ++i) {
            // The first row that matches settles the payline, so table order decides between
            // overlapping rows.
            for (int j = 0; j < int(SlotDefs::prizeLine.size()); ++j) {
                bool match = true;
                for (int k = 0; k < 5; ++k) {
                    const int32_t v = SlotDefs::prizeLine[j][k];
                    if (!(v <= 0 || v - 1 == slot[k][SlotDefs::line[i][k]])) match = false;
                }
                if (!match) continue;
                lineRow[i] = j;
                // Above zero is a prize per unit of bet, zero a jackpot row, below zero a bonus
                // code for addBonusState().
                const int32_t p = SlotDefs::prizeLine[j][8];
                if (p > 0) slotPrize += uint32_t(p);
                if (p == 0)
                    payJackpot =
                        (lines >= 25 && bet >= 2) ? uint16_t(SlotDefs::prizeLine[j][7]) : 0;
                if (p < 0 && !addBonusState(-p)) return false;
                linePrizeMask |= 1u << i;
                for (int k = 0; k < 5; ++k) {
                    if (SlotDefs::prizeLine[j][k] >= 1)
                        iconPrizeMask |= 1u << (SlotDefs::line[i][k] * 5 + k);
                }
                break;
            }
        }
        for (int c = 0; c + 20 < lines; ++c) {
            if (slot[c][0] == slot[c][1] && slot[c][1] == slot[c][2]) {
                const int32_t p = SlotDefs::prizeCol[slot[c][0]][3];
                if (p > 0) slotPrize += uint32_t(p);
                if (p < 0 && !addBonusState(-p)) return false;
                linePrizeMask |= 1u << (20 + c);
                iconPrizeMask |= (1u << c) | (1u << (c + 5)) | (1u << (c + 10));
            }
        }
        // slotPrize is not yet multiplied by the bet here, so bet 3 needs a base prize of 60.
        if (slotPrize >= 20u * bet) {
            int nines = 0;
            for (int c = 0; c < 5; ++c) {
                for (int r = 0; r < 3; ++r)
                    nines += slot[c][r] == 9;
            }
            if (nines >= 3) {
                if (state != SlotState::BET) return false;
                state = SlotState::BONUS6;
            }
        }
        return true;
    }

    void newSpin() {
        const int32_t a = (lines >= 25 && bet >= 2) ? 2 * bet + 14 : 36;
        int32_t b = a;
        // The price of this spin has already left credit. A low credit throws away more losing
        // grids: at bet 1 with 500 left, b is 44.
        if (credit < 1000)
            b += 8;
        else if (credit < 3000)
            b += 3;
        else if (credit < 20000)
            b += 0;
        else if (credit < 30000)
            b -= 3;
        else
            b -= 5;
        int i = 0;
        while (true) {
            shuffleIcons();
            bool again = false;
            if (!checkPrizes()) {
                again = true;
            } else if (slotPrize > 0 || state != SlotState::BET) {
                again = false;
            } else {
                // Only a losing grid costs this extra draw. A jackpot row adds nothing to
                // slotPrize, so a grid with nothing else comes here too.
                const int32_t r = random.range(0, 100);
                again = !(r >= b);
            }
            // After 10000 redraws the last grid stands, whatever it is, so the loop ends.
            if (again && i < 10000) {
                ++i;
                continue;
            }
            break;
        }
        slotPrize = slotPrize * bet;
    }

    void randSena() {
        // Number k has ten values of its own, 1 to 10, then 13 to 22, up to 61 to 70, so no two
        // can be equal.
        for (int k = 0; k < 6; ++k)
            sena[k] = uint8_t(random.range(12 * k + 1, 12 * k + 11));
        senaMask = 0;
    }

    void playSena() {
        senaPrize = 0;
        if (lines < 25) return;
        lastSena = uint16_t(random.range(1, 91));
        for (int i = 0; i < 6; ++i) {
            if (sena[i] == lastSena) {
                const int32_t r = random.range(0, 100);
                // At bet 1 a ball that hits the card is drawn again 79 times in 100. The loop goes
                // on with the new ball, which can hit a later number.
                if (r < 80 - bet) lastSena = uint16_t(random.range(1, 91));
            }
        }
        for (int j = 0; j < 6; ++j) {
            if (sena[j] == lastSena && (senaMask & (1 << j)) == 0) {
                const int32_t threshold = senaMask == 0 ? 30 : 94;
                const int32_t r = random.range(0, 100);
                if (r < threshold) lastSena = uint16_t(random.range(1, 91));
            }
        }
        for (int k = 0; k < 6; ++k) {
            if (sena[k] == lastSena) {
                senaMask |= uint16_t(1 << k);
                if ((senaMask & 63) == 63) {
                    senaPrize = 20000;
                    randSena();
                }
            }
        }
    }

    // One spin in the betting state, without the bonus game and the save.
    int32_t play() {
        const uint32_t price = uint32_t(lines) * bet;
        if (state != SlotState::BET) return -2;
        if (credit < price) return -3;
        credit -= price;
        jackpot1 += price;
        jackpot2 += price;
        newSpin();
        jackpotWon = 0;
        if (payJackpot == 2) {
            jackpotWon = jackpot2 / 100;
            jackpot2 = SlotDefs::JACKPOT2_MIN;
        } else if (payJackpot == 1) {
            jackpotWon = jackpot1 / 100;
            jackpot1 = SlotDefs::JACKPOT1_MIN;
        }
        playSena();
        credit += slotPrize + jackpotWon + senaPrize;
        return 0;
    }
};

}  // namespace selva::literal
