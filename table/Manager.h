#pragma once
// The spin driver: plays one spin for the table screen and hands its outcome over as a value,
// writes the spin trace, holds the bonus and award templates, and closes the open overlay.
// To the overlays it is the table (core::TableHost): they find it on "Manager".
// Glossary: this class and gManager both live on the scene object "Manager", the name the
// overlays look for; here `tableScreen_` is that gManager and `app_` the application object
// GameManager on "m". The scene's names are the game's contract; core/Lookup.h lists them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Lookup.h"
#include "core/TableHost.h"
#include "engine/Slot.h"
#include "platform/Runtime.h"

namespace selva::table {

class gManager;

// What one played spin shows: the symbol and the win flag of every cell (cell = row * 5 +
// column), and the engine's own bonus board.
struct SpinOutcome {
    std::array<int32_t, SlotDefs::kCells> characters{};
    std::array<int32_t, SlotDefs::kCells> winners{};
    const BonusBoard* bonusValues = nullptr;
};

class Manager : public platform::Component, public core::TableHost {
public:
    // The engine, taken from the application object when the screen starts. Everything on the
    // table (and the overlays) reaches the engine through this pointer.
    Slot* slot = nullptr;

    platform::Template Bonus1, Bonus2, Bonus4, Bonus5, Bonus6, JackpotBonus, senaBonus;
    platform::ObjectRef BetObjects;
    platform::ObjectRef currentBonus;

    void bind(platform::Binder& b) override;
    void start() override;

    // The spin's outcome, or nothing when the engine refused it (nothing logged then).
    std::optional<SpinOutcome> performOneSpin();
    // 0 played, -1 refused.
    int32_t onClickButton() { return performOneSpin() ? 0 : -1; }
    // Logs the grid rows and the masks, and reads the grid into an outcome.
    SpinOutcome printSlot();

    // Creates an overlay from a template at the origin and remembers it as currentBonus.
    platform::Object* openOverlay(const platform::Template& overlay);
    // The bonus game's screen for an engine state; null for BET.
    const platform::Template* bonusScreen(SlotState state) const;
    // The overlays the engine's current outcome opens, in the order they open: the sena or
    // jackpot award, then the bonus game.
    std::vector<const platform::Template*> overlaysToOpen() const;
    // Queues those overlays' pictures to be drawn ready before they open.
    void prepareOverlaysToOpen();

    // core::TableHost: what an overlay sees of the table.
    Slot& engine() override { return *slot; }
    platform::Label& creditPlate() override;
    int64_t shownCredit() const override;
    void showCredit(int64_t credit) override;
    const BonusBoard& bonusBoard() const override { return slot->getBonusValues(); }
    // Closes the open overlay, shows the betting controls and releases the table.
    void EndBonus() override;

private:
    // The table screen's controller beside this component, and the application object on "m".
    gManager* tableScreen_ = nullptr;
    core::GameManager* app_ = nullptr;
};

}  // namespace selva::table
