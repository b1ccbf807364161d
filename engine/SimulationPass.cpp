#include "engine/SimulationPass.h"

namespace selva {

void prepareSimulationBet(Slot& slot) {
    for (int i = 0; i < 9; ++i)
        slot.betUp();
}

void bonusPass(Slot& slot) {
    switch (slot.getState()) {
        case SlotState::BET:
            return;
        case SlotState::BONUS1:
            for (uint32_t pos = 0; pos < 12 && slot.getState() == SlotState::BONUS1; ++pos) {
                slot.bonus1Pick(pos);
            }
            break;
        case SlotState::BONUS2:
            slot.bonus2Pick(kFrogPick);
            if (slot.getState() == SlotState::BONUS3) slot.bonus3Pick(kFrogPick);
            break;
        case SlotState::BONUS3:
            // Only a bonus left unfinished before the run starts here; without a pick the
            // run would never end.
            slot.bonus3Pick(kFrogPick);
            break;
        case SlotState::BONUS4:
            slot.bonus4Pick();
            break;
        case SlotState::BONUS5:
            slot.bonus5Pick();
            break;
        case SlotState::BONUS6:
            slot.bonus6Pick();
            break;
    }
}

}  // namespace selva
