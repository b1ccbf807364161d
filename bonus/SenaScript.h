#pragma once
// The sena award: counts the sena prize (20000) into the table's credit, 500 at a time.

#include "bonus/AwardScreen.h"

namespace selva::bonus {

class SenaScript : public AwardScreen {
public:
    SenaScript() : AwardScreen(500) {}

protected:
    uint32_t prize() const override { return slot().senaPrize; }
    void announce(uint32_t) override {}
};

}  // namespace selva::bonus
