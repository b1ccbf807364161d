#pragma once
// The game's outside settings: the advertising unit identifiers and the two web addresses of
// the main menu. They come from assets/config.json; a config.json in the player's config
// folder ($XDG_CONFIG_HOME/selva, or ~/.config/selva) overrides any of them. Reading them
// is in core/GameConfigFiles.h.

#include <string>

namespace selva::core {

struct GameConfig {
    std::string bannerAdUnit;
    std::string interstitialAdUnit;
    std::string rewardedPlacement = "rewardedVideo";
    std::string moreGamesUrl;
    std::string followUsUrl;
    // The developers' payout run (--simulator). The engine must know it before it loads the
    // saved game: the run starts from 10000 credits, not from the saved credit.
    bool simulator = false;
};

}  // namespace selva::core
