#pragma once
// What a bonus or award overlay sees of the table it was opened over: the engine the table
// plays on, the credit label it counts an award into, the bonus board, and the one way back.
// The table implements it; overlays reach it through findTableHost, never through a table header.

#include <cstdint>

#include "engine/SlotData.h"

namespace selva {
class Slot;
}
namespace selva::platform {
class Label;
}

namespace selva::core {

class TableHost {
public:
    virtual ~TableHost() = default;
    virtual Slot& engine() = 0;
    virtual platform::Label& creditPlate() = 0;
    // The credit the label shows, kept beside it as a number: counts add to this, never to the
    // label's text read back (a credit past 2^31 does not survive a signed 32-bit reading).
    virtual int64_t shownCredit() const = 0;
    // Writes the credit label and the number kept beside it.
    virtual void showCredit(int64_t credit) = 0;
    virtual const BonusBoard& bonusBoard() const = 0;
    // Closes the open overlay and releases the table's waiting presentation.
    virtual void EndBonus() = 0;
};

}  // namespace selva::core
