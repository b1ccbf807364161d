#pragma once
// Every component type the game's scene files name, registered in one call: the application
// object's, the shell's, the table's and the bonus screens'. The game, its tests and its
// benchmarks all start through it, so a new screen's components are added in one place.

#include "core/GameConfig.h"

namespace selva::platform {
class Runtime;
}

namespace selva::app {

void registerScreens(platform::Runtime& runtime, const core::GameConfig& config);

}  // namespace selva::app
