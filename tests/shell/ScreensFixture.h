#pragma once
// The real menu, about, prize list and store scenes in the headless game. The table screen is
// replaced by a stand-in "Gameplay" that hides the banner as the table does, so these screens
// are tested on their own. A game can be restarted on the same stored settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Screens.h"
#include "core/GameManager.h"
#include "core/Lookup.h"
#include "platform/Ads.h"
#include "platform/Device.h"
#include "shell/MainMenu.h"
#include "tests/support/GameHarness.h"

namespace selva::shell::test {

using core::GameConfig;
using core::GameManager;

// Does on its screen's start what the table does to the banner.
class StandInTable : public platform::Component {
public:
    void start() override {
        if (GameManager* gameManager = core::findGameManager(*this)) gameManager->HideBanner();
    }
};

// The real scene files in a folder of their own, with or without the stand-in table; the
// folder goes with the game that uses it.
inline void copyScenes(const std::filesystem::path& dir, bool withTable) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(SELVA_ASSETS_DIR) / "scenes", dir, fs::copy_options::recursive);
    fs::remove(dir / "Gameplay.json");
    if (withTable)
        std::ofstream(dir / "Gameplay.json")
            << R"({"objects": [{"name": "Table", "components": [{"type": "StandInTable"}]}]})";
}

// One run of the game on borrowed stored settings.
class Game : public selva::test::GameHarness {
public:
    static constexpr int64_t kEpoch = 1'800'000'000;  // the wall clock at virtual time 0

    // `preferences`, when given, outlives the run as the saved game's database would.
    Game(platform::Settings& settings, const std::string& language, bool withTable = true,
         platform::PreferenceStore* preferences = nullptr) {
        rt.setSettings(&settings);
        rt.setPreferenceStore(preferences);
        copyScenes(scratch(), withTable);
        rt.setScenesFolder(scratch());
        auto ads = std::make_unique<platform::LocalAds>(rt);
        localAds = ads.get();
        rt.setAds(std::move(ads));
        rt.device().overrideLanguage(language);
        rt.device().setClock([this] {
            return platform::WallTime{kEpoch + int64_t(rt.time()) + clockShift, 0};
        });
        GameConfig config;
        config.moreGamesUrl = "https://more.example/games";
        config.followUsUrl = "https://follow.example/us";
        app::registerScreens(rt, config);
        rt.components().add<StandInTable>("StandInTable");
    }

    // Presses and releases the pointer at the centre of a live object, then lets a frame run.
    void click(const std::string& path) { press(path); }

    GameManager& gameManager() { return *rt.find("m")->get<GameManager>(); }

    platform::LocalAds* localAds = nullptr;
    int64_t clockShift = 0;  // seconds the wall clock runs ahead of virtual time
};

}  // namespace selva::shell::test
