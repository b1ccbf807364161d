#include "table/BonusStandIn.h"

#include "core/Lookup.h"

namespace selva::table {

void BonusStandIn::bind(platform::Binder& b) {
    b.field("kind", kind);
    b.required("PrizeText", PrizeText);
}

void BonusStandIn::start() {
    table_ = core::findTableHost(*this);
    if (!table_) return;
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
    table_->EndBonus();
}

}  // namespace selva::table
