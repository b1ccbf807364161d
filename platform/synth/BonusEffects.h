#pragma once
// Sounds of the bonus screens' own motions, as unfinished mixes like the other effects.

#include "platform/synth/Dsp.h"

namespace selva::platform::effects {

Track wheelTurn();   // the roulette's ratchet, ticking fast and slowing to a stop over 2 s
Track diceRoll();    // a wooden die tumbling, then landing with a knock
Track jaguarPaws();  // the jaguar's gallop: soft paw thuds in threes over a panting breath (loops)

}  // namespace selva::platform::effects
