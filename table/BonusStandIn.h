#pragma once
// The overlays the table opens for a jackpot or sena award, until their own screens exist:
// each counts its award into the table's credit label and closes 1 s after it opens, through
// the table's EndBonus.

#include <string>

#include "core/TableHost.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::table {

class BonusStandIn : public platform::Component {
public:
    std::string kind = "jackpot";  // "jackpot" or "sena"
    platform::Label* PrizeText = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;

private:
    uint32_t award() const;
    platform::Sequence countAward();
    core::TableHost* table_ = nullptr;
};

}  // namespace selva::table
