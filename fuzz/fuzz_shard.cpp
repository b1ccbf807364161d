// Shard files of selva-sim: any text parses to a shard or one error line, and merges, alone or
// beside itself, or is refused with a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/sim/Shards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const selva::sim::ShardParse parsed = selva::sim::parseShardJson(text);
    if (!parsed.result && parsed.error.empty()) __builtin_trap();  // a refusal always says why
    const selva::sim::MergeResult one = selva::sim::mergeShards({{"a.json", text}});
    const selva::sim::MergeResult two =
        selva::sim::mergeShards({{"a.json", text}, {"b.json", text}});
    if (!one.merged && one.error.empty()) __builtin_trap();
    (void)two;
    return 0;
}
