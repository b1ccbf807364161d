// The table while one write of a session fails, walked over every write: spins, spins that
// cover numbers of the sena card, and a jaguar run. Whichever write fails, what the table
// shows once a step has settled (the credit plate, both jackpot plates, the sena card) is
// the saved game: before the step when its save failed, after it otherwise. The engine's
// own walk checks the engine; this one checks the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/FastRandom.h"
#include "table/TablePictures.h"
#include "tests/engine/FaultSession.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

class TableFaultWalk : public TableFixture {
protected:
    // Opens the table on an engine of its own whose write numbered failAt (counted from the
    // table's first step) fails.
    void enter(uint64_t failAt) {
        auto nextStore = std::make_unique<selva::test::OneFaultStore>();
        auto nextRandom = std::make_unique<FastRandom>(5);
        auto next = std::make_unique<Slot>(*nextStore, *nextRandom, clock, engineLog);
        // A saved game to start from, with a damage the start repairs: the store holds the whole
        // game before the first step.
        selva::test::seedSavedGame(
            [&](const char* key, int32_t value) { nextStore->inner.set(key, value); });
        ASSERT_EQ(next->init(), 0);
        ASSERT_GT(nextStore->writes, 0u) << "the start repaired the saved game";
        enterTable();
        manager().slot = next.get();
        // The last walk's engine goes only now that no screen refers to it.
        own = std::move(next);
        fast = std::move(nextRandom);
        store = std::move(nextStore);
        frames(15);  // the labels are written at 0.2 s
        // The table opened on the application's engine: one spin shows this one's game on
        // every plate, the sena card included, before the walk begins.
        ASSERT_TRUE(spin([&] { own->setDebugState(SlotState::BET, false); }));
        expectTableShowsSaved("the spin before the walk");
        store->writes = 0;
        store->failAt = failAt;
    }

    int32_t saved(const std::string& key) { return store->inner.get(key).value_or(INT32_MIN); }

    // What the table shows against the saved game.
    void expectTableShowsSaved(const std::string& where) {
        gManager& t = table();
        EXPECT_EQ(platform::labelNumber(*t.CreditPlate), saved("PCREDIT"))
            << where << ": the credit plate";
        EXPECT_EQ(text(t.jack1), jackpotText(uint32_t(saved("PJACKPOT1")) / 100))
            << where << ": jackpot 1";
        EXPECT_EQ(text(t.jack2), jackpotText(uint32_t(saved("PJACKPOT2")) / 100))
            << where << ": jackpot 2";
        const int32_t mask = saved("SENAMASK");
        std::string numbers;
        for (int i = 0; i < 6; ++i) {
            const int32_t n = saved("SENA" + std::to_string(i + 1));
            numbers += std::to_string(n) + " ";
            const platform::Object* place = t.senaValues->object().child(std::size_t(i));
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->get<platform::Image>()->picture.name,
                      senaBoardName(n, (mask >> i) & 1))
                << where << ": sena place " << i;
        }
        EXPECT_EQ(t.senaValues->text, numbers) << where << ": the sena card";
    }

    // Presses SPIN for one step and lets it settle, a bonus it opens played through; false when
    // the engine refused the step (its save failed).
    bool spin(const std::function<void()>& force) {
        const uint32_t hands = own->hands;
        force();
        press("SpinButton");
        if (own->hands == hands) {
            frames(60);
            return false;
        }
        for (int i = 0; i < 60 * 30 && own->getState() != SlotState::BET; ++i)
            frames(1);
        EXPECT_EQ(own->getState(), SlotState::BET) << "the bonus ran its course";
        if (manager().currentBonus) {
            frames(60 * 12);
            press("Bonus4");
        }
        EXPECT_GE(runUntilIdle(), 0) << "the presentation ended";
        return true;
    }

    std::unique_ptr<selva::test::OneFaultStore> store;
    std::unique_ptr<FastRandom> fast;
    std::unique_ptr<Slot> own;
};

TEST_F(TableFaultWalk, AfterEveryFailedWriteTheTableShowsTheSavedGame) {
    const struct {
        const char* name;
        std::function<void(Slot&)> force;
    } steps[] = {
        {"a plain spin", [](Slot& s) { s.setDebugState(SlotState::BET, false); }},
        {"a spin covering a sena number", [](Slot& s) { s.setDebugSena(true); }},
        {"another spin covering a sena number", [](Slot& s) { s.setDebugSena(true); }},
        {"a jaguar run", [](Slot& s) { s.setDebugState(SlotState::BONUS4, false); }},
        {"a last plain spin", [](Slot& s) { s.setDebugState(SlotState::BET, false); }},
    };
    // Plays the session; the writes it made and the steps refused.
    const auto session = [&](const std::string& trace) {
        int refused = 0;
        for (const auto& step : steps) {
            const std::string where = trace + ", " + step.name;
            const bool saveFailedBefore = store->writes >= store->failAt;
            const bool done = spin([&] { step.force(*own); });
            const bool faultInStep =
                store->failAt != 0 && !saveFailedBefore && store->writes >= store->failAt;
            expectTableShowsSaved(where + (done ? "" : " (refused)"));
            if (!done) {
                EXPECT_TRUE(faultInStep) << where << ": refused without a failed write";
                ++refused;
                EXPECT_EQ(own->saveGame(), 0) << where << ": the game's retry";
                EXPECT_TRUE(spin([&] { step.force(*own); })) << where << ": pressed again";
                expectTableShowsSaved(where + " (pressed again)");
            }
        }
        EXPECT_EQ(own->getSenaMask() != 0, true) << trace << ": the card holds the covered numbers";
        return refused;
    };

    enter(0);
    session("no fault");
    const uint64_t writes = store->writes;
    ASSERT_GE(writes, 5u) << "every step saves";

    int refusedInAll = 0;
    for (uint64_t n = 1; n <= writes; ++n) {
        enter(n);  // a fresh table, engine and saved game for each walk
        refusedInAll += session("write " + std::to_string(n) + " fails");
    }
    std::printf(
        "table fault walk: %llu writes, each failed once, %d steps refused and pressed again\n",
        (unsigned long long)writes, refusedInAll);
}

}  // namespace
}  // namespace selva::table::test
