/*
 * Turns a forcing's name into the debug setting of the slot engine for its next spin. For the
 * jackpot and the sena, forceNextSpin first checks the slot's present lines and bet; a refusal
 * logs an error with those numbers and leaves the slot as it was.
 */
#include "app/DeveloperForcing.h"

namespace selva::app {

const std::vector<std::string>& forcingKinds() {
    static const std::vector<std::string> kinds = {"BONUS1", "BONUS2",  "BONUS4", "BONUS5",
                                                   "BONUS6", "JACKPOT", "SENA"};
    return kinds;
}

namespace {
std::string playedText(const Slot& slot) {
    return "now " + std::to_string(slot.getLines()) + " lines at bet " +
           std::to_string(slot.getBet());
}
}  // namespace

void forceNextSpin(Slot& slot, const std::string& kind, const std::string& where,
                   platform::Log& log) {
    const std::string forcing = where + "force " + kind;
    if (kind == "JACKPOT") {
        if (!slot.isJackpotOn())
            return log.error(forcing +
                             " cannot apply: a jackpot needs 25 lines at bet 2 or more (" +
                             playedText(slot) + ")");
        slot.setDebugState(SlotState::BET, true);
    } else if (kind == "SENA") {
        if (slot.getLines() < uint32_t(SlotDefs::kSenaLines))
            return log.error(forcing + " cannot apply: the sena draws only on 25 lines (" +
                             playedText(slot) + ")");
        slot.setDebugSena(true);
    } else if (kind.size() == 6 && kind.rfind("BONUS", 0) == 0 && kind[5] >= '1' &&
               kind[5] <= '6' && kind[5] != '3') {
        // The digit is the state's number: "BONUS4" gives '4' - '0' = 4, so SlotState's values
        // must keep matching the names. The length test comes first so that kind[5] exists.
        slot.setDebugState(SlotState(kind[5] - '0'), false);
    } else {
        return log.error(forcing + ": nothing to force by that name");
    }
    log.info(forcing + ": set for the next spin");
}

}  // namespace selva::app
