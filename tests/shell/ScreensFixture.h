#pragma once
// The real menu, about, prize list and store scenes in a headless runtime. The table screen is
// replaced by a stand-in "Gameplay" that hides the banner as the table does, so these screens
// are tested on their own. A game can be restarted on the same stored settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Lookup.h"
#include "platform/Ads.h"
#include "platform/Device.h"
#include "platform/Elements.h"
#include "platform/HeadlessBackend.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "shell/MainMenu.h"
#include "shell/Shell.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SilentClips.h"

namespace selva::shell::test {

using core::GameConfig;
using core::GameManager;

// Does on its screen's start what the table does to the banner.
class StandInTable : public platform::Component {
public:
    void start() override {
        if (GameManager* gm = core::findGameManager(*this)) gm->HideBanner();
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
class Game {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int64_t kEpoch = 1'800'000'000;  // the wall clock at virtual time 0

    // `preferences`, when given, outlives the run as the saved game's database would.
    Game(platform::Settings& settings, const std::string& language, bool withTable = true,
         platform::PreferenceStore* preferences = nullptr)
        : rt(SELVA_ASSETS_DIR), audio(rt.clock()) {
        rt.log().setEcho(false);
        rt.log().setCapture(true);
        rt.setSettings(&settings);
        rt.setPreferenceStore(preferences);
        copyScenes(scenes.path(), withTable);
        rt.setScenesFolder(scenes.path());
        rt.setRenderBackend(&backend);
        rt.audio().setBackend(&audio);
        selva::test::addSilentClips(rt.audio());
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
        core::registerCoreComponents(rt, config);
        registerShellComponents(rt);
        rt.components().add<StandInTable>("StandInTable");
    }

    // Opens the splash screen and runs until the main menu is up.
    bool toMenu() {
        if (rt.openScreen(core::kSplashScreen)) return false;
        return runUntilScreen("MainMenu");
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt.advance(kFrame);
            rt.present();
        }
    }
    void seconds(double s) { frames(int(s / kFrame + 0.5)); }

    bool runUntilScreen(const std::string& name, double within = 2.0) {
        const double end = rt.time() + within;
        while (rt.time() < end) {
            frames(1);
            if (rt.screenName() == name) return true;
        }
        return false;
    }

    // Presses and releases the pointer at the centre of a live object, then lets a frame run.
    void click(const std::string& path) {
        platform::Object* o = rt.find(path);
        ASSERT_NE(o, nullptr) << path;
        const platform::RectF r = rt.designRect(*o);
        backend.click(r.x + r.w / 2, r.y + r.h / 2);
        frames(1);
    }

    std::string text(const std::string& path) {
        platform::Object* o = rt.find(path);
        auto* label = o ? o->get<platform::Label>() : nullptr;
        return label ? label->text : "<no label " + path + ">";
    }

    GameManager& gm() { return *rt.find("m")->get<GameManager>(); }

    std::vector<std::string> clipsPlayed() { return selva::test::clipsPlayed(rt.audio()); }

    int logCount(platform::Log::Level level, const std::string& text) {
        int n = 0;
        for (const auto& line : rt.log().captured())
            n += line.level == level && line.text.find(text) != std::string::npos;
        return n;
    }

    selva::test::ScratchDir scenes{"selva-shell-scenes"};  // before rt: the runtime reads it
    platform::Runtime rt;
    platform::HeadlessBackend backend;
    platform::NullAudioBackend audio;
    platform::LocalAds* localAds = nullptr;
    int64_t clockShift = 0;  // seconds the wall clock runs ahead of virtual time
};

}  // namespace selva::shell::test
