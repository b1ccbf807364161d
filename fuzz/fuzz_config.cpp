// The game's and the player's config.json: any file loads to a config, errors or a refusal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/GameConfigFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The loader reads files as the game does: one file of this process, rewritten each time.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("selva-fuzz-config-" + std::to_string(::getpid()) + ".json");
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    const selva::core::ConfigLoad loaded = selva::core::loadGameConfig({file, file});
    (void)loaded;
    return 0;
}
