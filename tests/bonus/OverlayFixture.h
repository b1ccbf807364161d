#pragma once
// What every test of a bonus or award screen needs, whatever opened the screen: the headless
// game, an engine of the test's own on a scripted-then-seeded random source, and the moves and
// readings on the open screen. BonusFixture opens the screens over a stand-in table; the table's
// own tests (tests/table/BonusOverTableFixture.h) open them through the real one.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bonus/Bonus1Script.h"
#include "bonus/Bonus2Script.h"
#include "bonus/Bonus4Script.h"
#include "bonus/Bonus5Script.h"
#include "bonus/Bonus6Script.h"
#include "core/EngineServices.h"
#include "core/GameManager.h"
#include "platform/Elements.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedThenSeeded.h"

namespace selva::bonus::test {

using selva::test::ScriptedThenSeeded;

class OverlayFixture : public ::testing::Test, protected selva::test::GameHarness {
protected:
    void TearDown() override { EXPECT_EQ(random.remaining(), 0u) << "scripted draws left unused"; }

    // The screen open over the table, or null.
    virtual platform::Object* currentOverlay() = 0;
    // Hands the test's engine to the table that has just started.
    virtual void takeEngine() = 0;

    // Opens the table on the test's engine: 25 lines, bet 1, credit 10000.
    void enterTable() {
        ASSERT_EQ(slot.init(), 0);
        rt.loadScreen("Gameplay");
        frames(1);
        ASSERT_EQ(rt.screenName(), "Gameplay");
        takeEngine();
    }

    bool open() { return currentOverlay() != nullptr; }
    // The open bonus screen; a test that finds none fails there rather than crash.
    platform::Object& screen() {
        platform::Object* o = currentOverlay();
        if (!o) throw std::runtime_error("no bonus screen is open");
        return *o;
    }
    template <class T>
    T& script() {
        return *screen().get<T>();
    }
    platform::Object& child(const std::string& path) {
        platform::Object* o = screen().findPath(path);
        if (!o) throw std::runtime_error("the bonus screen has no " + path);
        return *o;
    }
    std::string labelText(const std::string& path) {
        return child(path).get<platform::Label>()->text;
    }

    // A press where the screen has no button of its own.
    void pressAnywhere() {
        backend.click(400, 440);
        frames(1);
    }
    // Plays whatever bonus screen is open the way a player would, one step at a time: the next
    // sun, frog or the die on even steps, a press anywhere (which closes a finished game) on odd.
    void playOpenScreen(int step) {
        if (!open()) return;
        if (step % 2 == 1) {
            pressAnywhere();
            return;
        }
        const std::string name = screen().name();
        const int k = step / 2;
        std::string target;
        if (name == "Bonus1") target = "Panel/" + std::to_string(k % 12 + 1);
        if (name == "Bonus2") target = "Panel/" + std::to_string(k % 5 + 1);
        if (name == "Bonus6") target = "Die";
        platform::Object* o = target.empty() ? nullptr : screen().findPath(target);
        if (o && o->activeInHierarchy()) {
            press(*o);
        } else {
            frames(1);
        }
    }

    // Whether the backend was asked to rasterise the picture at the object's size.
    bool prepared(const std::string& picture, const platform::Object& at) {
        return preparedSince(0, picture, at);
    }
    // The same, asked by the screen itself once open (not by the table ahead of it).
    bool preparedByScreen(const std::string& picture, const platform::Object& at) {
        return preparedSince(preparedBeforeOpen, picture, at);
    }
    bool preparedSince(std::size_t first, const std::string& picture, const platform::Object& at) {
        const platform::RectF r = rt.designRect(at);
        const auto& all = backend.prepared();
        for (std::size_t i = first; i < all.size(); ++i)
            if (all[i].picture == picture && all[i].rect.w == r.w && all[i].rect.h == r.h)
                return true;
        return false;
    }
    bool animated(platform::Object& o, const std::string& parameter) {
        return o.get<platform::Animator>()->getBool(parameter);
    }

    core::GameManager& gameManager() { return *rt.find("m")->get<core::GameManager>(); }
    SlotData& data() { return SlotTestAccess::data(slot); }
    std::vector<std::string> played() { return clipsPlayed(); }
    int timesPlayed(const std::string& clip) {
        int n = 0;
        for (const auto& name : played())
            n += name == clip;
        return n;
    }

    MemorySettingsStore settings;
    FixedWallClock clock{selva::test::kStartTime};
    ScriptedThenSeeded random;
    core::RuntimeLog engineLog{rt};
    Slot slot{settings, random, clock, engineLog};
    uint32_t entryCredit = 0;
    std::size_t preparedBeforeOpen = 0;  // the pictures prepared before the overlay opened
};

}  // namespace selva::bonus::test
