#pragma once
// The simulation mode's pass loop, shared by the table screen's simulation run and selva-sim:
// one pass is one spin or one bonus action, with fixed bonus choices (suns in increasing
// order, frog 2 in both frog stages), and 2000 credits added whenever the credit is short.

#include <cstdint>

#include "engine/Slot.h"

namespace selva {

enum class PassResult {
    Continue,    // more passes to play
    Finished,    // the engine has counted the target number of spins
    PlayFailed,  // the engine refused a spin for another reason than credit
};

inline constexpr uint32_t kSimulationTopUp = 2000;
inline constexpr uint32_t kFrogPick = 2;  // the frog picked in both frog stages

// Nine bet steps: the bet wraps from 10 to 1, so this lowers it by one (bet 1 becomes 10).
void prepareSimulationBet(Slot& slot);

// One pass of a bonus game: the pass for any state but BET.
void bonusPass(Slot& slot);

// Inline, as nearly every pass of a run is a spin.
inline PassResult simulationPass(Slot& slot, uint32_t iterations) {
    if (slot.getState() != SlotState::BET) {
        bonusPass(slot);
        return PassResult::Continue;
    }
    if (slot.hands >= iterations) return PassResult::Finished;
    if (slot.getCredit() < slot.getBetPrice()) slot.addCredit(kSimulationTopUp);
    return slot.play() == 0 ? PassResult::Continue : PassResult::PlayFailed;
}

}  // namespace selva
