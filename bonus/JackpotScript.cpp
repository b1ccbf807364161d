/*
 * Makes the award the sum of the spin's two jackpot prizes: 3000 and 500 give 3500, and the log
 * then shows all three numbers.
 */
#include "bonus/JackpotScript.h"

#include "platform/Log.h"

namespace selva::bonus {

uint32_t JackpotScript::prize() const {
    return slot().getJackpot1Prize() + slot().getJackpot2Prize();
}

void JackpotScript::announce(uint32_t prize) {
    BonusText->text = std::to_string(prize);
    platform::Log& log = runtime().log();
    log.info(std::to_string(prize));
    log.info(std::to_string(slot().getJackpot1Prize()));
    log.info(std::to_string(slot().getJackpot2Prize()));
}

}  // namespace selva::bonus
