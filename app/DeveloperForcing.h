#pragma once
// The engine's developer forcings, as a script asks for them with `force KIND`: the next spin
// lands in a bonus, pays a jackpot or covers a sena number. For testers and developers only.

#include <string>
#include <vector>

#include "engine/Slot.h"
#include "platform/Log.h"

namespace selva::app {

// BONUS1, BONUS2, BONUS4, BONUS5, BONUS6, JACKPOT, SENA.
const std::vector<std::string>& forcingKinds();

// Sets the forcing for the engine's next spin and logs it, each line starting with `where`.
// A forcing that cannot apply to that spin (the jackpot below 25 lines at bet 2, the sena below
// 25 lines) is logged as such and not set. A bonus or jackpot forcing replaces the one before
// it (the engine holds one of them); the sena's adds to it.
void forceNextSpin(Slot& slot, const std::string& kind, const std::string& where,
                   platform::Log& log);

}  // namespace selva::app
