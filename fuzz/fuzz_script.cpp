// A developer's script (--script): any text parses to actions or to one error line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const selva::platform::ScriptParse parsed =
        selva::platform::parseScript(text, {"jackpot", "sena", "bonus1"});
    if (parsed.error && parsed.error->find('\n') != std::string::npos)
        __builtin_trap();  // one line
    return 0;
}
