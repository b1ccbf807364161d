#include "table/BonusStandIn.h"

#include "core/Lookup.h"
#include "engine/SimulationPass.h"

namespace selva::table {

void BonusStandIn::bind(platform::Binder& b) {
    b.field("kind", kind);
    b.required("PrizeText", PrizeText);
    b.handler("OnPress", &BonusStandIn::OnPress);
}

void BonusStandIn::start() {
    table_ = core::findTableHost(*this);
    if (!table_) return;
    if (kind == "bonus") return;
    PrizeText->text = std::to_string(award());
    startSequence(countAward());
}

uint32_t BonusStandIn::award() const {
    const Slot& slot = table_->engine();
    return kind == "sena" ? slot.getSenaPrize() : slot.getJackpot1Prize() + slot.getJackpot2Prize();
}

platform::Sequence BonusStandIn::countAward() {
    co_await platform::wait(1.0f);
    platform::Label& credit = table_->creditPlate();
    credit.text = std::to_string(int64_t(platform::labelNumber(credit)) + award());
    closed = true;
    table_->EndBonus();
}

void BonusStandIn::OnPress() {
    if (closed || kind != "bonus" || !table_) return;
    // While saves fail no pick is offered; the overlay stays until a press after they mend.
    const core::GameManager* gm = core::findGameManager(*this);
    const auto picksOffered = [gm] { return !gm || gm->picksOffered(); };
    Slot& slot = table_->engine();
    // Every bonus ends within a dozen passes (twelve suns at most); the bound keeps a broken
    // engine state from hanging the table.
    for (int pass = 0; pass < 16 && slot.getState() != SlotState::BET && picksOffered(); ++pass)
        simulationPass(slot, 0);
    if (slot.getState() != SlotState::BET && !picksOffered()) return;
    closed = true;
    table_->EndBonus();
}

}  // namespace selva::table
