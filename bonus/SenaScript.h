#pragma once
// The sena award: counts the sena prize (20000) into the table's credit, 500 at a time, with the
// six numbers of the card just completed on its balls.

#include <string>
#include <vector>

#include "bonus/AwardScreen.h"
#include "engine/Slot.h"

namespace selva::bonus {

class SenaScript : public AwardScreen {
public:
    SenaScript() : AwardScreen(500) {}

    // The labels on the six balls, in the card's order.
    std::vector<platform::Label*> Numbers;

    void bind(platform::Binder& b) override {
        AwardScreen::bind(b);
        b.required("Numbers", Numbers);
    }
    void start() override {
        AwardScreen::start();
        if (!enabled()) return;  // opened over no table
        const SenaNumbers& card = slot().getCompletedSena();
        for (std::size_t i = 0; i < Numbers.size() && i < card.size(); ++i)
            if (Numbers[i]) Numbers[i]->text = std::to_string(card[i]);
    }

protected:
    uint32_t prize() const override { return slot().senaPrize; }
    void announce(uint32_t) override {}
};

}  // namespace selva::bonus
