#pragma once
// Reading the game's outside settings from assets/config.json and the player's own
// config.json, apart from the settings themselves so that the screens, which only read them,
// do not compile the file system in.

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameConfig.h"

namespace selva::core {

struct ConfigLoad {
    GameConfig config;
    std::vector<std::string> errors;  // one line per file that is not JSON, or wrong value
    // A file that is there but cannot be read (a folder, a FIFO, too large): "FILE: reason".
    // The game does not start on it.
    std::string unreadable;
};

// Reads the files in order; later files override earlier ones, key by key. A missing file
// is skipped silently; one that is not JSON is reported and skipped; an unreadable one stops
// the reading.
ConfigLoad loadGameConfig(const std::vector<std::filesystem::path>& files);

// $XDG_CONFIG_HOME/selva/config.json, or ~/.config/selva/config.json; empty when neither is set.
std::filesystem::path playerConfigFile();

}  // namespace selva::core
