// selva-fields: the reference of every component's scene fields, from the component registry.
// docs/component-fields.md is its output; a test checks that the two agree.

#include <iostream>

#include "app/Screens.h"
#include "platform/FieldReference.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

int main() {
    using namespace selva;
    platform::Runtime runtime;
    runtime.log().setEcho(false);
    app::registerScreens(runtime, core::GameConfig{});
    std::cout << platform::fieldReferenceMarkdown(platform::describeComponents(runtime));
    return 0;
}
