#include "table/BonusStandIn.h"

#include "engine/SimulationPass.h"
#include "table/Manager.h"
#include "table/gManager.h"

namespace selva::table {

void BonusStandIn::bind(platform::Binder& b) {
    b.field("kind", kind);
    b.field("PrizeText", PrizeText);
    b.handler("OnPress", &BonusStandIn::OnPress);
}

void BonusStandIn::start() {
    platform::Object* table = runtime().find("Manager");
    mm = table ? table->get<Manager>() : nullptr;
    gmm = table ? table->get<gManager>() : nullptr;
    if (!mm || !gmm || !mm->slot) {
        runtime().log().error("a bonus overlay opened without the table's \"Manager\"");
        return;
    }
    const Slot& slot = *mm->slot;
    const uint32_t award = kind == "sena"      ? slot.getSenaPrize()
                           : kind == "jackpot" ? slot.getJackpot1Prize() + slot.getJackpot2Prize()
                                               : 0;
    if (PrizeText && kind != "bonus") PrizeText->text = std::to_string(award);
    if (kind != "bonus") startSequence(countAward());
}

platform::Sequence BonusStandIn::countAward() {
    co_await platform::wait(1.0f);
    const Slot& slot = *mm->slot;
    const uint32_t award = kind == "sena" ? slot.getSenaPrize() : slot.getJackpot1Prize() + slot.getJackpot2Prize();
    if (gmm->CreditPlate) gmm->CreditPlate->text = std::to_string(int64_t(labelNumber(gmm->CreditPlate)) + award);
    closed = true;
    mm->EndBonus();
}

void BonusStandIn::OnPress() {
    if (closed || kind != "bonus" || !mm || !mm->slot) return;
    closed = true;
    Slot& slot = *mm->slot;
    // Every bonus ends within a dozen passes (twelve suns at most); the bound keeps a broken
    // engine state from hanging the table.
    for (int pass = 0; pass < 16 && slot.getState() != SlotState::BET; ++pass) simulationPass(slot, 0);
    gmm->bonusValues = &slot.getBonusValues();
    mm->EndBonus();
}

}  // namespace selva::table
