#include "bonus/Bonus.h"

#include "bonus/JackpotScript.h"
#include "bonus/SenaScript.h"

namespace selva::bonus {

void registerBonusComponents(platform::Runtime& runtime) {
    auto& registry = runtime.components();
    registry.add<JackpotScript>("JackpotScript");
    registry.add<SenaScript>("SenaScript");
}

}  // namespace selva::bonus
