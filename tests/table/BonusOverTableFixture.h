#pragma once
// The bonus and award screens opened by the real table: the splash, menu and table scenes in the
// headless game, the table playing on the test's engine. For what the table does around a
// screen: the spin that opens it, the count once it closes, a game reopened when the table starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Screens.h"
#include "core/Lookup.h"
#include "table/Manager.h"
#include "table/gManager.h"
#include "tests/bonus/OverlayFixture.h"

namespace selva::bonus::test {

class BonusOverTable : public OverlayFixture {
protected:
    BonusOverTable() {
        app::registerScreens(rt, core::GameConfig{});
        if (start()) runUntilScreen(core::kMainMenuScreen);
    }

    platform::Object* currentOverlay() override { return manager().currentBonus.get(); }

    void takeEngine() override {
        manager().slot = &slot;
        frames(15);  // the table writes its labels at 0.2 s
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

    table::Manager& manager() { return *rt.find("Manager")->get<table::Manager>(); }
    table::gManager& table() { return *rt.find("Manager")->get<table::gManager>(); }
    // Whether the table is presenting a spin, as the player sees it: the line and bet controls
    // are locked from the press until the prize has been counted into the credit.
    bool presenting() { return !table().LinechangeButton->interactable; }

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
};

}  // namespace selva::bonus::test
