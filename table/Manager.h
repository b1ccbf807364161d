#pragma once
// The spin driver: plays one spin for the table screen, copies the grid and its winning cells
// into the controller's arrays, writes the spin trace, and holds the bonus and award templates.

#include <cstdint>

#include "engine/Slot.h"
#include "platform/Runtime.h"
#include "core/GameManager.h"

namespace selva::table {

class gManager;

class Manager : public platform::Component {
public:
    // The engine, taken from the application object when the screen starts. Everything on the
    // table (and the overlays) reaches the engine through this pointer.
    Slot* slot = nullptr;

    platform::Template Bonus1, Bonus2, Bonus4, Bonus5, Bonus6, JackpotBonus, senaBonus;
    platform::ObjectRef BetObjects;
    platform::ObjectRef currentBonus;

    void bind(platform::Binder& b) override;
    void start() override;

    // 0 played, -1 refused (nothing logged, nothing copied).
    int32_t performOneSpin();
    int32_t onClickButton() { return performOneSpin(); }
    void printSlot();
    // Closes the open bonus or award overlay and releases the table's waiting sequence.
    void EndBonus();

    // Creates an overlay from a template at the origin and remembers it as currentBonus.
    platform::Object* openOverlay(const platform::Template& overlay);
    // Finds the controllers and the engine; safe to call again.
    void connect();

private:
    gManager* gm = nullptr;
    core::GameManager* gmm = nullptr;
};

}  // namespace selva::table
