#include "table/BonusStandIn.h"

#include "core/Lookup.h"
#include "engine/SimulationPass.h"

namespace selva::table {

void BonusStandIn::bind(platform::Binder& b) {
    b.required("PrizeText", PrizeText);
    b.handler("OnPress", &BonusStandIn::OnPress);
}

void BonusStandIn::start() { table_ = core::findTableHost(*this); }

void BonusStandIn::OnPress() {
    if (closed || !table_) return;
    closed = true;
    Slot& slot = table_->engine();
    // Every bonus ends within a dozen passes (twelve suns at most); the bound keeps a broken
    // engine state from hanging the table.
    for (int pass = 0; pass < 16 && slot.getState() != SlotState::BET; ++pass)
        simulationPass(slot, 0);
    table_->EndBonus();
}

}  // namespace selva::table
