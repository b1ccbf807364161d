#pragma once
// The bonus screens' components, by the names their scene files use.

#include "platform/Runtime.h"

namespace selva::bonus {

void registerBonusComponents(platform::Runtime& runtime);

}  // namespace selva::bonus
