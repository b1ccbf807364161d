#pragma once
// What the jackpot and sena award screens share. Each plays the bonus 6 music and counts a prize
// the engine has already credited, step by step, into the table's own credit label, with the
// coins ringing; then it stops the music and releases the table. They differ only in the prize,
// the size of the large step, and what the jackpot writes to the log.
// Glossary: `app_` is the application object (on "m"), `tableHost_` the table the award was
// opened over (the Manager on "Manager", seen as a core::TableHost); core/Lookup.h lists them.

#include <cstdint>

#include "core/GameManager.h"
#include "core/TableHost.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::bonus {

// The step of an award's count when `remaining` credits are still to count: 1 below 30, 20 from
// 30 to 1000, the large step above 1000. It never overshoots, so the label rises by the prize.
uint32_t awardStep(uint32_t remaining, uint32_t largeStep);

class AwardScreen : public platform::Component {
public:
    // The prize still to count.
    platform::Label* BonusText = nullptr;
    // A caption of the layout's; not written here.
    platform::Label* PrizeText = nullptr;
    // The credit label the prize is counted into: the table's, from the start on.
    platform::Label* CreditPlate = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;

protected:
    explicit AwardScreen(uint32_t largeStep) : largeStep_(largeStep) {}
    // The prize to count, as the engine credited it.
    virtual uint32_t prize() const = 0;
    // Called once the count begins, before its first step.
    virtual void announce(uint32_t prize) = 0;
    Slot& slot() const { return tableHost_->engine(); }

private:
    // BonusText = the engine's bonus prize (0 after a spin: bonus prizes come later).
    void UpdateText();
    platform::Sequence EndBonuss();

    core::TableHost* tableHost_ = nullptr;  // the table the award was opened over
    core::GameManager* app_ = nullptr;      // the application object, on "m"
    uint32_t largeStep_;
};

}  // namespace selva::bonus
