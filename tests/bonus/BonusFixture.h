#pragma once
// The real splash, menu and table scenes in a headless runtime, with the table playing on an
// engine of the test's own. Its random source answers from a script while one is queued and
// from a seeded generator otherwise: a forced spin finds its bonus grid by itself, and the
// test decides every draw of the bonus game.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "bonus/Bonus.h"
#include "bonus/Bonus1Script.h"
#include "bonus/Bonus2Script.h"
#include "bonus/Bonus4Script.h"
#include "bonus/Bonus5Script.h"
#include "bonus/Bonus6Script.h"
#include "core/EngineServices.h"
#include "core/Lookup.h"
#include "platform/HeadlessBackend.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Runtime.h"
#include "shell/Shell.h"
#include "table/Manager.h"
#include "table/Table.h"
#include "table/gManager.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/SilentClips.h"

namespace selva::bonus::test {

class ScriptedThenSeeded final : public RandomSource {
public:
    int32_t range(int32_t a, int32_t b) override {
        if (queue_.empty()) return generator_.range(a, b);
        const int32_t value = queue_.front();
        queue_.pop_front();
        EXPECT_TRUE(value >= a && value < b)
            << "scripted draw " << value << " outside [" << a << ", " << b << ")";
        ++scriptedUsed;
        return value;
    }
    void push(const std::vector<int32_t>& values) {
        queue_.insert(queue_.end(), values.begin(), values.end());
    }
    std::size_t remaining() const { return queue_.size(); }
    int scriptedUsed = 0;

private:
    std::deque<int32_t> queue_;
    platform::Random generator_{20261224};
};

class BonusFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    BonusFixture() : rt(SELVA_ASSETS_DIR), audio(rt.clock()) {
        rt.log().setEcho(false);
        rt.log().setCapture(true);
        rt.setRenderBackend(&backend);
        rt.audio().setBackend(&audio);
        selva::test::addSilentClips(rt.audio());
        core::registerCoreComponents(rt, core::GameConfig{});
        shell::registerShellComponents(rt);
        table::registerTableComponents(rt);
        registerBonusComponents(rt);
        const auto error = rt.openScreen(core::kSplashScreen);
        EXPECT_FALSE(error) << error->message();
        while (rt.screenName() != "MainMenu" && rt.time() < 2)
            frames(1);
    }

    void TearDown() override { EXPECT_EQ(random.remaining(), 0u) << "scripted draws left unused"; }

    // Opens the table on the test's engine: 25 lines, bet 1, credit 10000.
    void enterTable() {
        ASSERT_EQ(slot.init(), 0);
        rt.loadScreen("Gameplay");
        frames(1);
        ASSERT_EQ(rt.screenName(), "Gameplay");
        manager().slot = &slot;
        frames(15);
    }

    // Spins into the bonus (the forced spin draws from the generator) and runs until its
    // screen has started; `atOpen` are the draws of a game played as its screen opens.
    platform::Object* spinInto(SlotState state, const std::vector<int32_t>& atOpen = {}) {
        slot.setDebugState(state, false);
        press("SpinButton");
        random.push(atOpen);
        EXPECT_EQ(slot.getState(), state);
        entryCredit = slot.getCredit();
        for (int i = 0; i < 200 && !manager().currentBonus; ++i) {
            preparedBeforeOpen = backend.prepared().size();
            frames(1);
        }
        frames(1);  // its components start at the end of the frame that opened it
        rt.audio().clearPlays();
        return manager().currentBonus.get();
    }

    // A press and its release in one frame, at the centre of the object.
    void press(platform::Object& o) {
        const platform::RectF r = rt.designRect(o);
        backend.click(r.x + r.w / 2, r.y + r.h / 2);
        frames(1);
    }
    void press(const std::string& path) {
        platform::Object* o = rt.find(path);
        ASSERT_NE(o, nullptr) << "no live object " << path;
        press(*o);
    }
    // A press where the screen has no button of its own.
    void pressAnywhere() {
        backend.click(400, 440);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt.advance(kFrame);
            rt.present();
        }
    }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    bool open() { return bool(manager().currentBonus); }
    // The open bonus screen; a test that finds none fails there rather than crash.
    platform::Object& screen() {
        platform::Object* o = manager().currentBonus.get();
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
            if (all[i].picture == picture && all[i].rect.w == r.w && all[i].rect.h == r.h) return true;
        return false;
    }
    bool animated(platform::Object& o, const std::string& parameter) {
        return o.get<platform::Animator>()->getBool(parameter);
    }

    table::Manager& manager() { return *rt.find("Manager")->get<table::Manager>(); }
    table::gManager& table() { return *rt.find("Manager")->get<table::gManager>(); }
    // Whether the table is presenting a spin, as the player sees it: the line and bet controls
    // are locked from the press until the prize has been counted into the credit.
    bool presenting() { return !table().LinechangeButton->interactable; }
    core::GameManager& gm() { return *rt.find("m")->get<core::GameManager>(); }
    SlotData& data() { return SlotTestAccess::data(slot); }
    std::vector<std::string> played() { return selva::test::clipsPlayed(rt.audio()); }
    int timesPlayed(const std::string& clip) {
        int n = 0;
        for (const auto& name : played())
            n += name == clip;
        return n;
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

    // Runs the table's presentation to its end.
    void runUntilIdle() {
        for (int i = 0; i < 60 * 60 && presenting(); ++i)
            frames(1);
        ASSERT_FALSE(presenting());
    }

    // The press that closes a finished game: the screen goes, the table's count never takes the
    // credit plate past the engine's credit, and once it is over the plate shows that credit.
    void closeAndCount() {
        pressAnywhere();
        ASSERT_FALSE(open()) << "the press did not close the screen";
        int64_t highest = platform::labelNumber(*table().CreditPlate);
        for (int i = 0; i < 60 * 60 && presenting(); ++i) {
            frames(1);
            highest = std::max<int64_t>(highest, platform::labelNumber(*table().CreditPlate));
        }
        ASSERT_FALSE(presenting());
        const int64_t credit = manager().slot->getCredit();
        EXPECT_EQ(highest, credit) << "the count went past the credit";
        EXPECT_EQ(table().CreditPlate->text, std::to_string(credit));
    }

    platform::Runtime rt;
    platform::HeadlessBackend backend;
    platform::NullAudioBackend audio;
    MemorySettingsStore settings;
    FixedWallClock clock{selva::test::kStartTime};
    ScriptedThenSeeded random;
    core::RuntimeLog engineLog{rt};
    Slot slot{settings, random, clock, engineLog};
    uint32_t entryCredit = 0;
    std::size_t preparedBeforeOpen = 0;  // the pictures prepared before the overlay opened
};

}  // namespace selva::bonus::test
