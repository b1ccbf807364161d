#pragma once
// The bonus and award screens on their real templates, opened over a stand-in table (the
// core::TableHost they see) that plays on the test's engine: the screens are tested without
// the table or the shell. The splash runs first, so "m" carries the real application object.

#include <gtest/gtest.h>

#include <vector>

#include "bonus/Bonus.h"
#include "core/Lookup.h"
#include "tests/bonus/FakeTable.h"
#include "tests/bonus/OverlayFixture.h"

namespace selva::bonus::test {

class BonusFixture : public OverlayFixture {
protected:
    BonusFixture() {
        writeFakeTableScenes(scratch());
        rt.setScenesFolder(scratch());
        core::registerCoreComponents(rt, core::GameConfig{});
        registerBonusComponents(rt);
        rt.components().add<FakeTable>(FakeTable::kTypeName);
        toMenu();
    }

    platform::Object* currentOverlay() override { return host().currentBonus.get(); }
    FakeTable& host() { return *rt.find("Manager")->get<FakeTable>(); }

    // The stand-in's plate shows the engine's credit, as the table's does.
    void takeEngine() override {
        host().slot = &slot;
        host().showCredit(slot.getCredit());
        host().creditsShown.clear();
    }

    // Plays one spin forced into the bonus game's state (its grid drawn from the generator) and
    // opens the game's screen, as the table does once its presentation is over; `atOpen` are the
    // draws of a game played as its screen opens. The screen's components start in the next frame.
    platform::Object* spinAndOpen(SlotState state, const std::vector<int32_t>& atOpen = {}) {
        slot.setDebugState(state, false);
        EXPECT_EQ(slot.play(), 0);
        random.push(atOpen);
        EXPECT_EQ(slot.getState(), state);
        entryCredit = slot.getCredit();
        const platform::Template* overlay = host().bonusScreen(state);
        if (!overlay) return nullptr;
        preparedBeforeOpen = backend.prepared().size();
        return host().openOverlay(*overlay);
    }
    // The same, run until the screen has started.
    platform::Object* spinInto(SlotState state, const std::vector<int32_t>& atOpen = {}) {
        platform::Object* opened = spinAndOpen(state, atOpen);
        frames(1);
        rt.audio().clearPlays();
        return opened;
    }
    // The press that closes a finished game: the screen goes, and it asked the table once.
    void closeOverTable() {
        pressAnywhere();
        ASSERT_FALSE(open()) << "the press did not close the screen";
        EXPECT_EQ(host().closed, 1);
    }
};

}  // namespace selva::bonus::test
