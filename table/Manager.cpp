#include "table/Manager.h"

#include <string>

#include <fmt/format.h>

#include "shell/MainMenu.h"
#include "table/gManager.h"

namespace selva::table {

namespace {
const char* stateName(SlotState state) {
    switch (state) {
        case SlotState::BET: return "BET";
        case SlotState::BONUS1: return "BONUS1";
        case SlotState::BONUS2: return "BONUS2";
        case SlotState::BONUS3: return "BONUS3";
        case SlotState::BONUS4: return "BONUS4";
        case SlotState::BONUS5: return "BONUS5";
        case SlotState::BONUS6: return "BONUS6";
    }
    return "?";
}
}  // namespace

void Manager::bind(platform::Binder& b) {
    b.field("Bonus1", Bonus1);
    b.field("Bonus2", Bonus2);
    b.field("Bonus4", Bonus4);
    b.field("Bonus5", Bonus5);
    b.field("Bonus6", Bonus6);
    b.field("JackpotBonus", JackpotBonus);
    b.field("senaBonus", senaBonus);
    b.field("BetObjects", BetObjects);
    b.handler("onClickButton", [this] { onClickButton(); });
    b.handler("EndBonus", &Manager::EndBonus);
}

void Manager::start() { connect(); }

void Manager::connect() {
    if (!gm) gm = object().get<gManager>();
    if (!gmm) gmm = core::findGameManager(runtime());
    if (!slot && gmm) slot = &gmm->slot;
}

int32_t Manager::performOneSpin() {
    connect();
    if (!slot || !gm || slot->play() != 0) return -1;
    gm->bonusValues = &slot->getBonusValues();
    auto& log = runtime().log();
    const BonusBoard& board = slot->getBonusValues();
    log.info(fmt::format("{}zzzz{}", board[0], board[1]));
    log.info(stateName(slot->getState()));
    log.info(std::string(49, '='));
    log.info(fmt::format("HANDS {} LINES {} BET {}", slot->hands, slot->getLines(), slot->getBet()));
    log.info(fmt::format("STATE: {} CREDIT {}", int(slot->getState()), slot->getCredit()));
    printSlot();
    log.info(fmt::format("PRIZE: {} BONUS {} JACK {} SENA {} SENAVALUE {}", slot->getSlotPrize(),
                         slot->getBonusPrize(), slot->getJackpot1Prize() + slot->getJackpot2Prize(),
                         slot->senaPrize, slot->getSenaValue()));
    log.info("using prize");
    return 0;
}

void Manager::printSlot() {
    if (!slot || !gm) return;
    const SlotGrid& grid = slot->getSlotIcons();
    const uint32_t icons = slot->getIconPrizeMask();
    for (int r = 0; r < 3; ++r) {
        std::string row = "( ";
        for (int c = 0; c < 5; ++c) {
            const int n = r * 5 + c;
            const int s = grid[c][r];
            gm->characters[n] = s;
            const bool won = (icons >> n) & 1u;
            gm->winners[n] = won ? 1 : 0;
            row += won ? fmt::format("[{}]", s) : fmt::format(" {} ", s);
        }
        row += " )";
        if (r == 2) row += fmt::format(" LineMask {}", slot->getLinePrizeMask());
        runtime().log().info(row);
    }
    runtime().log().info(fmt::format("Icon Mask {}", icons));
}

platform::Object* Manager::openOverlay(const platform::Template& overlay) {
    platform::Object* instance = runtime().instantiate(overlay);
    currentBonus = instance ? instance->ref() : platform::ObjectRef{};
    return instance;
}

void Manager::EndBonus() {
    if (platform::Object* open = currentBonus.get()) open->destroy();
    currentBonus.reset();
    if (platform::Object* bet = BetObjects.get()) bet->setActive(true);
    connect();
    if (gm) {
        gm->awardingBonus = false;
        gm->awardingSena = false;
        gm->awardingJackpot = false;
    }
}

}  // namespace selva::table
