#pragma once
// Where the game's scenes, pictures and config live: chosen by $SELVA_ASSETS, else found beside
// the executable (a build tree) or under its install prefix (share/selva).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selva::app {

struct AssetSearch {
    std::optional<std::filesystem::path> found;
    std::vector<std::filesystem::path> tried;  // every folder looked at, in order
};

// `selvaAssets` is the value of $SELVA_ASSETS (null or empty when unset); when set, it is the
// only folder tried. A folder counts when it holds scenes/Splash.json.
AssetSearch findAssets(const char* selvaAssets, const std::filesystem::path& executableDir,
                       const std::filesystem::path& workingDir);

// The same, for this process: its environment, /proc/self/exe and the working folder.
AssetSearch findOwnAssets();

// One line for the player: where the game looked and how to point it elsewhere.
std::string missingAssetsMessage(const AssetSearch& search);

}  // namespace selva::app
