#pragma once
// The real splash and menu scenes in the headless game, with the local stand-in for the ads.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Screens.h"
#include "core/Lookup.h"
#include "platform/Ads.h"
#include "tests/support/GameHarness.h"

namespace selva::shell::test {

using core::GameConfig;
using core::GameManager;

class ShellFixture : public ::testing::Test, protected selva::test::GameHarness {
protected:
    ShellFixture() {
        rt.setAds(std::make_unique<platform::LocalAds>(rt));
        config.moreGamesUrl = "https://more.example/games";
        config.followUsUrl = "https://follow.example/us";
    }

    void startGame() {
        app::registerScreens(rt, config);
        ASSERT_TRUE(start());
    }

    // Runs frames until the screen is `name`; the time it took, or -1 after `limit` seconds.
    double runUntilScreen(const std::string& name, double limit = 2.0) {
        return GameHarness::runUntilScreen(name, limit - rt.time()) ? rt.time() : -1;
    }

    GameManager& gameManager() { return *rt.find("m")->get<GameManager>(); }

    GameConfig config;
};

}  // namespace selva::shell::test
