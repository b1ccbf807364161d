/*
 * Drives the engine for the table screen and looks after the overlays that a spin opens.
 * performOneSpin plays, writes the trace and returns the outcome; from the engine state it leaves
 * behind, overlaysToOpen derives which awards and bonus follow. openOverlay creates one of them
 * and keeps it in currentBonus until EndBonus removes it and hands control back to the table
 * screen. start must have found the table screen and the engine before a spin is played or an
 * overlay asks for either.
 */
#include "table/Manager.h"

#include <string>

#include <fmt/format.h>

#include "core/GameManager.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "table/gManager.h"

namespace selva::table {

namespace {
const char* stateName(SlotState state) {
    switch (state) {
        case SlotState::BET:
            return "BET";
        case SlotState::BONUS1:
            return "BONUS1";
        case SlotState::BONUS2:
            return "BONUS2";
        case SlotState::BONUS3:
            return "BONUS3";
        case SlotState::BONUS4:
            return "BONUS4";
        case SlotState::BONUS5:
            return "BONUS5";
        case SlotState::BONUS6:
            return "BONUS6";
    }
    return "?";
}
}  // namespace

void Manager::bind(platform::Binder& b) {
    b.required("Bonus1", Bonus1);
    b.required("Bonus2", Bonus2);
    b.required("Bonus4", Bonus4);
    b.required("Bonus5", Bonus5);
    b.required("Bonus6", Bonus6);
    b.required("JackpotBonus", JackpotBonus);
    b.required("senaBonus", senaBonus);
    b.required("BetObjects", BetObjects);
    // The lambda drops the 0 or -1 that the method returns.
    b.handler("onClickButton", [this] { onClickButton(); });
    b.handler("EndBonus", &Manager::EndBonus);
}

void Manager::start() {
    tableScreen_ = object().get<gManager>();
    app_ = core::findGameManager(*this);
    if (!tableScreen_ || !app_) {
        runtime().log().error(
            "the table's \"Manager\" needs a gManager beside it and the application object \"m\"");
        // Disabled with slot still null; overlaysToOpen checks for that, but performOneSpin does
        // not.
        setEnabled(false);
        return;
    }
    slot = &app_->slot();
    prepareOverlaysToOpen();  // a bonus won before the last quit reopens now
}

void Manager::prepareOverlaysToOpen() {
    for (const platform::Template* overlay : overlaysToOpen())
        runtime().preparePicturesLater(*overlay);
}

const platform::Template* Manager::bonusScreen(SlotState state) const {
    switch (state) {
        case SlotState::BONUS1:
            return &Bonus1;
        case SlotState::BONUS2:
        case SlotState::BONUS3:
            return &Bonus2;  // the second frog stage shares it
        case SlotState::BONUS4:
            return &Bonus4;
        case SlotState::BONUS5:
            return &Bonus5;
        case SlotState::BONUS6:
            return &Bonus6;
        case SlotState::BET:
            break;
    }
    // Reached for BET, where no bonus is pending; overlaysToOpen then adds no bonus screen.
    return nullptr;
}

std::vector<const platform::Template*> Manager::overlaysToOpen() const {
    std::vector<const platform::Template*> out;
    if (!slot) return out;
    // At most one award overlay opens: with both a sena and a jackpot prize, only the sena's is
    // listed. The bonus is added after it, so a spin with a jackpot and BONUS4 gives JackpotBonus,
    // then Bonus4.
    if (slot->getSenaPrize() != 0) {
        out.push_back(&senaBonus);
    } else if (slot->getJackpot1Prize() + slot->getJackpot2Prize() != 0) {
        out.push_back(&JackpotBonus);
    }
    if (const platform::Template* bonus = bonusScreen(slot->getState())) out.push_back(bonus);
    return out;
}

std::optional<SpinOutcome> Manager::performOneSpin() {
    // Everything below reads the engine's state after this call, so it has to come first. A
    // nonzero result means the spin was refused, and the trace stays untouched.
    if (slot->play() != 0) return std::nullopt;
    auto& log = runtime().log();
    const BonusBoard& board = slot->getBonusValues();
    log.info(fmt::format("{}zzzz{}", board[0], board[1]));
    log.info(stateName(slot->getState()));
    log.info(std::string(49, '='));
    log.info(
        fmt::format("HANDS {} LINES {} BET {}", slot->hands, slot->getLines(), slot->getBet()));
    log.info(fmt::format("STATE: {} CREDIT {}", int(slot->getState()), slot->getCredit()));
    SpinOutcome outcome = printSlot();
    log.info(fmt::format("PRIZE: {} BONUS {} JACK {} SENA {} SENAVALUE {}", slot->getSlotPrize(),
                         slot->getBonusPrize(), slot->getJackpot1Prize() + slot->getJackpot2Prize(),
                         slot->senaPrize, slot->getSenaValue()));
    log.info("using prize");
    // The screens this spin opens are known now, some two seconds before the first of them:
    // their pictures are drawn ready meanwhile, and no other screen's are.
    prepareOverlaysToOpen();
    return outcome;
}

SpinOutcome Manager::printSlot() {
    SpinOutcome outcome;
    // A pointer to the engine's own board, not a copy: it shows what the engine holds when it is
    // read, so a later spin can change it.
    outcome.bonusValues = &slot->getBonusValues();
    const SlotGrid& grid = slot->getSlotIcons();
    const uint32_t icons = slot->getIconPrizeMask();
    for (int r = 0; r < SlotDefs::kRows; ++r) {
        std::string row = "( ";
        for (int c = 0; c < SlotDefs::kColumns; ++c) {
            // Cells count row by row while the grid is indexed by column first. Row 1, column 2 is
            // cell 7, read from grid[2][1], and bit 7 of the icon mask tells whether it won.
            const int n = r * SlotDefs::kColumns + c;
            const int s = grid[c][r];
            const bool won = (icons >> n) & 1u;
            outcome.characters[n] = s;
            outcome.winners[n] = won ? 1 : 0;
            row += won ? fmt::format("[{}]", s) : fmt::format(" {} ", s);
        }
        row += " )";
        // The line mask belongs to the whole grid, so it is written once, at the end of the last
        // row.
        if (r == SlotDefs::kRows - 1) row += fmt::format(" LineMask {}", slot->getLinePrizeMask());
        runtime().log().info(row);
    }
    runtime().log().info(fmt::format("Icon Mask {}", icons));
    return outcome;
}

platform::Object* Manager::openOverlay(const platform::Template& overlay) {
    platform::Object* instance = runtime().instantiate(overlay);
    // Its first frame shows once the texts and pictures its start sets are ready.
    if (instance) runtime().presentWhenPrepared();
    // While a bonus or an award is open, keys belong to it: Escape must not leave the table.
    if (instance && !instance->get<platform::Modal>()) instance->add<platform::Modal>();
    // If nothing was created the reference is emptied, so EndBonus can't act on an earlier
    // overlay.
    currentBonus = instance ? instance->ref() : platform::ObjectRef{};
    return instance;
}

platform::Label& Manager::creditPlate() {
    // Needs the table screen that start looked up; there is no null check here or in the two
    // credit methods below.
    return *tableScreen_->CreditPlate;
}

int64_t Manager::shownCredit() const {
    return tableScreen_->shownCredit();
}

void Manager::showCredit(int64_t credit) {
    tableScreen_->showCredit(credit);
}

// Called by an overlay when it is finished, and harmless to the reference if none is open. The
// order matters: currentBonus is cleared and the betting controls are back before the table screen
// is told, so whatever overlayClosed does next, such as opening another overlay, isn't undone
// here.
void Manager::EndBonus() {
    if (platform::Object* open = currentBonus.get()) open->destroy();
    currentBonus.reset();
    BetObjects->setActive(true);
    tableScreen_->overlayClosed();
}

}  // namespace selva::table
