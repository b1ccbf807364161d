#pragma once
// The real splash, menu and table scenes in the headless game. The table plays on an engine of
// the test's own, built on a scripted random source, so every spin shows an exact grid; the
// application's engine stays for the tests that need the table to start in a given state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Screens.h"
#include "core/EngineServices.h"
#include "core/GameManager.h"
#include "core/Lookup.h"
#include "platform/Ads.h"
#include "table/Manager.h"
#include "table/gManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/GameHarness.h"

namespace selva::table::test {

using selva::test::grid;
using selva::test::kLosing;
using selva::test::kNoSenaBall;
using selva::test::kSena;

// Counts what the table asks of the interstitial service.
class CountingAds final : public platform::AdProvider {
public:
    struct Counts {
        int loads = 0, shows = 0;
    };
    class Ad final : public platform::Interstitial {
    public:
        explicit Ad(Counts& counts) : counts_(counts) {}
        void loadAd() override { ++counts_.loads; }
        bool isLoaded() const override { return true; }
        void show() override { ++counts_.shows; }

    private:
        Counts& counts_;
    };
    std::unique_ptr<platform::BannerView> createBanner(const std::string&) override {
        return nullptr;
    }
    std::unique_ptr<platform::Interstitial> createInterstitial(const std::string&) override {
        return std::make_unique<Ad>(counts);
    }
    bool isRewardedReady(const std::string&) override { return false; }
    void showRewarded(const std::string&, std::function<void(platform::ShowResult)> done) override {
        done(platform::ShowResult::Failed);
    }
    Counts counts;
};

class TableFixture : public ::testing::Test, protected selva::test::GameHarness {
protected:
    // The presentation's timeline, in seconds after the press on the spin control.
    static constexpr double kCreditShowsTheBet = 0.2;  // the credit drops by the spin's price
    static constexpr double kLosingSpinEnds = 1.15;    // a spin without prize or award ends here
    static constexpr double kJust = 0.01;              // less than a frame: just before or after

    TableFixture() : engineLog(rt) {
        auto counting = std::make_unique<CountingAds>();
        ads = counting.get();
        rt.setAds(std::move(counting));
        app::registerScreens(rt, core::GameConfig{});
        if (start()) runUntilScreen(core::kMainMenuScreen);
    }

    void TearDown() override { EXPECT_EQ(random.remaining(), 0u) << "scripted draws left unused"; }

    // Opens the table on the application's own engine.
    void enterTable() {
        rt.loadScreen("Gameplay");
        frames(1);
        ASSERT_EQ(rt.screenName(), "Gameplay")
            << (rt.lastLoadError() ? rt.lastLoadError()->message() : "");
    }

    // Opens the table and gives it the scripted engine: 25 lines, bet 1, credit 10000.
    void enterTableWithScriptedEngine() {
        for (uint8_t n : kSena)
            random.push(n);
        selva::test::queueGrid(random, kLosing);
        ASSERT_EQ(slot.init(), 0);
        enterTable();
        manager().slot = &slot;
        frames(15);  // the labels are written at 0.2 s
        rt.audio().clearPlays();
        rt.log().clearCaptured();
    }

    // The draws of one spin whose first grid is kept: the grid, the keep draw of a losing grid,
    // and the sena ball on 25 lines.
    void queueSpin(const SlotGrid& g, bool losing = false, int32_t ball = kNoSenaBall) {
        selva::test::queueGrid(random, g);
        if (losing) random.push(99);
        if (slot.getLines() >= 25) random.push(ball);
    }

    // Runs until the presentation has ended; the time it ended, or -1.
    double runUntilIdle(double limit = 30) {
        return waitUntil([this] { return !presenting(); }, limit) ? rt.time() : -1;
    }
    // Whether a spin is being presented, as the player sees it: the line and bet controls are
    // locked from the press until the prize has been counted into the credit.
    bool presenting() { return !table().LinechangeButton->interactable; }

    platform::Object& managerObject() { return *rt.find("Manager"); }
    Manager& manager() { return *managerObject().get<Manager>(); }
    gManager& table() { return *managerObject().get<gManager>(); }
    core::GameManager& gameManager() { return *rt.find("m")->get<core::GameManager>(); }
    SlotData& data(Slot& s) { return SlotTestAccess::data(s); }

    using GameHarness::text;
    int visibleCells() {
        int n = 0;
        for (int c = 0; c < 15; ++c)
            if (cell(c).enabled()) ++n;
        return n;
    }
    platform::Image& cell(int n) {
        return *rt.find("ImageParent")->child(std::to_string(n))->get<platform::Image>();
    }
    bool lineVisible(int k) {
        return rt.find("LineParent")->child(std::to_string(k))->activeSelf();
    }
    std::vector<std::string> prizeSounds() {
        std::vector<std::string> names;
        for (const auto& p : rt.audio().plays())
            if (p.clip.rfind("prize", 0) == 0) names.push_back(p.clip);
        return names;
    }
    CountingAds* ads = nullptr;
    MemorySettingsStore settings;
    FixedWallClock clock{selva::test::kStartTime};
    selva::test::ScriptedRandom random;
    core::RuntimeLog engineLog;
    Slot slot{settings, random, clock, engineLog};
};

}  // namespace selva::table::test
