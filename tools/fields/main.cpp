// selva-fields: the reference of every component's scene fields, from the component registry.
// docs/component-fields.md is its output; a test checks that the two agree.

#include <iostream>

#include "bonus/Bonus.h"
#include "core/Lookup.h"
#include "platform/FieldReference.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "shell/Shell.h"
#include "table/Table.h"

int main() {
    using namespace selva;
    platform::Runtime runtime;
    runtime.log().setEcho(false);
    core::registerCoreComponents(runtime, core::GameConfig{});
    shell::registerShellComponents(runtime);
    table::registerTableComponents(runtime);
    bonus::registerBonusComponents(runtime);
    std::cout << platform::fieldReferenceMarkdown(platform::describeComponents(runtime));
    return 0;
}
