#pragma once
// Registers the shell's components with the runtime, so scene files can name them.

#include "platform/Runtime.h"
#include "shell/GameConfig.h"

namespace selva::shell {

void registerShellComponents(platform::Runtime& runtime, const GameConfig& config);

}  // namespace selva::shell
