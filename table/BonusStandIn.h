#pragma once
// The overlays the table opens for a bonus game or an award, until their own screens exist.
// A bonus overlay plays its game through the engine with the fixed choices of the simulation
// run at the first press and closes; an award overlay counts its award into the table's
// credit label and closes 1 s after it opens. Both end through the table's EndBonus.

#include <string>

#include "core/TableHost.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::table {

class BonusStandIn : public platform::Component {
public:
    std::string kind = "bonus";  // "bonus", "jackpot" or "sena"
    platform::Label* PrizeText = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;
    // The press that finishes a bonus overlay.
    void OnPress();

private:
    uint32_t award() const;
    platform::Sequence countAward();
    core::TableHost* table_ = nullptr;
    bool closed = false;
};

}  // namespace selva::table
