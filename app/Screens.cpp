/*
 * Hands one runtime to the four registration functions in turn, core first; only the core one is
 * also given the game's configuration.
 */
#include "app/Screens.h"

#include "bonus/Bonus.h"
#include "core/Lookup.h"
#include "platform/Runtime.h"
#include "shell/Shell.h"
#include "table/Table.h"

namespace selva::app {

void registerScreens(platform::Runtime& runtime, const core::GameConfig& config) {
    core::registerCoreComponents(runtime, config);
    shell::registerShellComponents(runtime);
    table::registerTableComponents(runtime);
    bonus::registerBonusComponents(runtime);
}

}  // namespace selva::app
