#pragma once
// Registers the shell's components with the runtime, so scene files can name them.

#include "platform/Runtime.h"

namespace selva::shell {

void registerShellComponents(platform::Runtime& runtime);

}  // namespace selva::shell
