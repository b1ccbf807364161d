/*
 * Adds the five bonus screens and the two award screens to the runtime's component registry, each
 * under its class name as a string. BONUS3 has no entry of its own, because Bonus2Script plays
 * both frog stages.
 */
#include "bonus/Bonus.h"

#include "bonus/Bonus1Script.h"
#include "bonus/Bonus2Script.h"
#include "bonus/Bonus4Script.h"
#include "bonus/Bonus5Script.h"
#include "bonus/Bonus6Script.h"
#include "bonus/JackpotScript.h"
#include "bonus/SenaScript.h"

namespace selva::bonus {

void registerBonusComponents(platform::Runtime& runtime) {
    auto& registry = runtime.components();
    registry.add<Bonus1Script>("Bonus1Script");
    registry.add<Bonus2Script>("Bonus2Script");
    registry.add<Bonus4Script>("Bonus4Script");
    registry.add<Bonus5Script>("Bonus5Script");
    registry.add<Bonus6Script>("Bonus6Script");
    registry.add<JackpotScript>("JackpotScript");
    registry.add<SenaScript>("SenaScript");
}

}  // namespace selva::bonus
