// A scene file: any JSON builds a screen on the runtime's own components or stops with one
// error naming the file, the path and the reason; text that is not JSON is an error too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static selva::platform::Runtime runtime(SELVA_ASSETS);
    static const bool quiet = (runtime.log().setEcho(false), true);
    (void)quiet;
    auto file = std::make_shared<selva::platform::SceneFile>();
    file->label = "Fuzzed.json";
    file->doc = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                      reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (file->doc.is_discarded()) return 0;
    selva::platform::BuildResult built = selva::platform::buildScreen(runtime, file);
    (void)built;
    return 0;
}
