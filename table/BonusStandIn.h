#pragma once
// The overlay the table opens for a bonus game, until the game's own screen exists: it plays
// the game through the engine with the fixed choices of the simulation run at the first press
// and closes through the table's EndBonus.

#include "core/TableHost.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::table {

class BonusStandIn : public platform::Component {
public:
    platform::Label* PrizeText = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;
    // The press that finishes the bonus.
    void OnPress();

private:
    core::TableHost* table_ = nullptr;
    bool closed = false;
};

}  // namespace selva::table
