#pragma once
// The real splash and menu scenes in a headless runtime, with silent stand-ins for the clips
// (half a second each, so "is playing" has something to measure).

#include <gtest/gtest.h>

#include <memory>

#include "platform/Ads.h"
#include "platform/HeadlessBackend.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "tests/support/SilentClips.h"
#include "core/Lookup.h"
#include "shell/Shell.h"

namespace selva::shell::test {

using core::GameConfig;
using core::GameManager;

class ShellFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    ShellFixture() : rt(SELVA_ASSETS_DIR), audio(rt.clock()) {
        rt.log().setEcho(false);
        rt.log().setCapture(true);
        rt.setRenderBackend(&backend);
        rt.audio().setBackend(&audio);
        selva::test::addSilentClips(rt.audio());
        rt.setAds(std::make_unique<platform::LocalAds>(rt));
        config.moreGamesUrl = "https://more.example/games";
        config.followUsUrl = "https://follow.example/us";
    }

    void startGame() {
        core::registerCoreComponents(rt, config);
        registerShellComponents(rt);
        const auto error = rt.openScreen(core::kSplashScreen);
        ASSERT_FALSE(error) << error->message();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt.advance(kFrame);
            rt.present();
        }
    }

    // Runs frames until the screen is `name`; the time it took, or -1 after `limit` seconds.
    double runUntilScreen(const std::string& name, double limit = 2.0) {
        while (rt.time() < limit) {
            frames(1);
            if (rt.screenName() == name) return rt.time();
        }
        return -1;
    }

    GameManager& gm() { return *rt.find("m")->get<GameManager>(); }

    std::vector<std::string> clipsPlayed() { return selva::test::clipsPlayed(rt.audio()); }

    platform::Runtime rt;
    platform::HeadlessBackend backend;
    platform::NullAudioBackend audio;
    GameConfig config;
};

}  // namespace selva::shell::test
