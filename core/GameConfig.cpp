/*
 * Builds one configuration by laying the files over each other in the order given, and works out
 * where the player's own file lives. Every file writes into the same GameConfig, so a value stays
 * until a later file replaces it. Faults in the content are collected and reading goes on, while a
 * file that cannot be read ends it at once.
 */
#include "core/GameConfigFiles.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/Files.h"

namespace selva::core {
namespace {

constexpr std::size_t kConfigLimit = 1024 * 1024;  // a few identifiers and addresses

void readString(const nlohmann::json& json, const char* key, std::string& target,
                const std::filesystem::path& file, std::vector<std::string>& errors) {
    // An absent key leaves the target alone, which keeps the earlier file's value or the default,
    // such as "rewardedVideo".
    if (!json.contains(key)) return;
    if (!json[key].is_string()) {
        errors.push_back(file.string() + ": \"" + key + "\" must be a text");
        return;
    }
    target = json[key].get<std::string>();
}

}  // namespace

ConfigLoad loadGameConfig(const std::vector<std::filesystem::path>& files) {
    ConfigLoad result;
    for (const auto& file : files) {
        const platform::FileText text = platform::readRegularFile(file, kConfigLimit);
        if (text.missing) continue;
        if (!text.text) {
            result.unreadable = file.string() + ": " + text.error;
            return result;
        }
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // test catches.
        const nlohmann::json json = nlohmann::json::parse(*text.text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            result.errors.push_back(file.string() + ": not a JSON object");
            continue;
        }
        GameConfig& c = result.config;
        readString(json, "bannerAdUnit", c.bannerAdUnit, file, result.errors);
        readString(json, "interstitialAdUnit", c.interstitialAdUnit, file, result.errors);
        readString(json, "rewardedPlacement", c.rewardedPlacement, file, result.errors);
        readString(json, "moreGamesUrl", c.moreGamesUrl, file, result.errors);
        readString(json, "followUsUrl", c.followUsUrl, file, result.errors);
    }
    return result;
}

std::filesystem::path playerConfigFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over, as the XDG convention asks of relative
    // paths, and HOME is tried instead.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "selva" / "config.json";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / "selva" / "config.json";
    return {};
}

}  // namespace selva::core
