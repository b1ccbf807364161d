#pragma once
// The game's outside settings: the advertising unit identifiers and the two web addresses of
// the main menu. They come from assets/config.json; a config.json in the player's config
// folder ($XDG_CONFIG_HOME/selva, or ~/.config/selva) overrides any of them.

#include <filesystem>
#include <string>
#include <vector>

namespace selva::core {

struct GameConfig {
    std::string bannerAdUnit;
    std::string interstitialAdUnit;
    std::string rewardedPlacement = "rewardedVideo";
    std::string moreGamesUrl;
    std::string followUsUrl;
};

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
