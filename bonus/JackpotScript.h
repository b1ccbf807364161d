#pragma once
// The jackpot award: counts the jackpot the spin won into the table's credit, 1000 at a time,
// and logs the prize and what each jackpot paid.

#include "bonus/AwardScreen.h"

namespace selva::bonus {

class JackpotScript : public AwardScreen {
public:
    JackpotScript() : AwardScreen(1000) {}

protected:
    uint32_t prize() const override;
    void announce(uint32_t prize) override;
};

}  // namespace selva::bonus
