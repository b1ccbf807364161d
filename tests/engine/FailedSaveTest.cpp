// A game step whose save fails did not happen: every kind of step, with a store that refuses
// its save once, leaves the engine exactly as it was, and the same step tried again once the
// store works draws anew and is kept.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

constexpr SenaNumbers kCard = {2, 14, 26, 38, 50, 62};

class FailedSave : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        initEngine(kCard);
        // A first spin, saved, so the store holds a whole game to compare with.
        queueSpin(kLosing, true);
        ASSERT_EQ(slot->play(), 0);
        random.calls.clear();
    }

    // Everything a player or the saved game can see of the engine, and the run's statistics.
    auto seen() {
        SlotData& d = data();
        return std::make_tuple(d.credit, d.jackpot1, d.jackpot2, d.sena, d.senaMask, d.lastSena,
                               d.state, d.bonusValues, d.bonusPrize, d.bonusMultiplier, d.slotPrize,
                               d.lastDailyCredit, d.badLuckCount, d.bet, d.lines, d.slot,
                               slot->stats(), slot->senaPrize, slot->getJackpot1Prize(),
                               slot->getJackpot2Prize(), slot->gridDraws, slot->getLinePrizeMask(),
                               slot->getIconPrizeMask());
    }
    std::vector<std::optional<int32_t>> stored() const {
        std::vector<std::optional<int32_t>> values;
        for (const char* key :
             {"PFLAGS", "PCREDIT", "PLASTDAILY", "PJACKPOT1", "PJACKPOT2", "SENA6", "SENAMASK",
              "BSTATE", "BVALUE1", "BVALUE2", "BMULT", "BPRIZE"})
            values.push_back(settings.get(key));
        return values;
    }
    // The state a spin would have left: the bonus pending with its multiplier, saved.
    void pending(SlotState state, uint16_t multiplier, uint32_t slotPrize = 0) {
        data().state = state;
        data().bonusMultiplier = multiplier;
        data().slotPrize = slotPrize;
        data().bonusPrize = 0;
        data().bonusValues.fill(0);
        if (state == SlotState::BONUS5) data().bonusValues[0] = multiplier * 50;
        if (state == SlotState::BONUS6) data().bonusValues[0] = int32_t(slotPrize);
    }
};

TEST_F(FailedSave, EveryKindOfStepIsUndoneAndTheRetryDrawsAnew) {
    struct Case {
        std::string name;
        std::function<void()> setUp;       // the state before the step
        std::function<void()> queueDraws;  // the draws of one attempt
        std::function<int32_t(Slot&)> step;
    };
    const auto spin = [](Slot& s) { return s.play(); };
    const Case cases[] = {
        {"a losing spin", [] {}, [&] { queueSpin(kLosing, true); }, spin},
        {"a winning spin", [] {}, [&] { queueSpin(kColumns); }, spin},
        {"a spin into the jaguar run", [] {}, [&] { queueSpin(grid("05321 45151 05103")); }, spin},
        // The sixth number of a card with five covered: the sena award comes with the spin.
        {"a spin that pays the sena", [&] { data().senaMask = 0x1f; },
         [&] {
             queueSpin(kLosing, true, kCard[5]);
             random.push({99, 99});                 // neither filter moves the ball
             random.push({3, 15, 27, 39, 51, 63});  // the new card
         },
         spin},
        {"a good sun", [&] { pending(SlotState::BONUS1, 7); }, [&] { random.push(3); },
         [](Slot& s) { return s.bonus1Pick(4); }},
        {"the bad sun", [&] { pending(SlotState::BONUS1, 7); }, [&] { random.push(7); },
         [](Slot& s) { return s.bonus1Pick(4); }},
        {"a frog", [&] { pending(SlotState::BONUS2, 3); },
         [&] {
             random.push({0, 1, 2, 3, 4, 99});
         },
         [](Slot& s) { return s.bonus2Pick(0); }},
        {"the second frog stage", [&] { pending(SlotState::BONUS3, 3); },
         [&] {
             random.push({0, 1, 2, 3, 4});
         },
         [](Slot& s) { return s.bonus3Pick(1); }},
        {"the jaguar run", [&] { pending(SlotState::BONUS4, 5); }, [&] { random.push(250); },
         [](Slot& s) { return s.bonus4Pick(); }},
        {"the wheel", [&] { pending(SlotState::BONUS5, 4); },
         [&] {
             random.push({80, 20});
         },
         [](Slot& s) { return s.bonus5Pick(); }},
        {"the dice", [&] { pending(SlotState::BONUS6, 2, 400); },
         [&] {
             random.push({50, 6});
         },
         [](Slot& s) { return s.bonus6Pick(); }},
        {"the daily credit", [&] { clock.advance(Slot::kDailyPeriod); }, [] {},
         [](Slot& s) { return s.addDailyCredit(2000); }},
        {"a store grant", [] {}, [] {}, [](Slot& s) { return s.grantCredit(5000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        ASSERT_EQ(slot->saveGame(), 0);
        const auto before = seen();
        const auto storedBefore = stored();

        settings.failWrites(true);
        c.queueDraws();
        EXPECT_EQ(c.step(*slot), Slot::kNotSaved);
        EXPECT_TRUE(slot->saveFailed());
        EXPECT_TRUE(seen() == before) << "the engine shows a step that was not saved";
        EXPECT_EQ(random.remaining(), 0u) << "the failed attempt drew its own draws";

        // Saves work again: the game's retry writes the game as it was, then the same step
        // draws anew and is kept.
        settings.failWrites(false);
        ASSERT_EQ(slot->saveGame(), 0);
        EXPECT_EQ(stored(), storedBefore);
        c.queueDraws();
        EXPECT_EQ(c.step(*slot), 0);
        EXPECT_FALSE(seen() == before) << "the retried step happened";
        EXPECT_EQ(settings.get("PCREDIT"), int32_t(slot->getCredit()));
        // Back to betting for the next case.
        data().state = SlotState::BET;
        ASSERT_EQ(slot->saveGame(), 0);
        random.calls.clear();
    }
}

// The spin's credit, sena and jackpots are undone whole, also when the failed spin left a
// bonus pending: the saved game and the engine agree that no bonus was won.
TEST_F(FailedSave, ASpinIntoABonusLeavesNoBonusPending) {
    settings.failWrites(true);
    queueSpin(grid("05321 45151 05103"));
    ASSERT_EQ(slot->play(), Slot::kNotSaved);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->bonus4Pick(), -1) << "no run to pick";
    settings.failWrites(false);
    ASSERT_EQ(slot->saveGame(), 0);
    EXPECT_EQ(settings.get("BSTATE"), 0);
}

}  // namespace
}  // namespace selva::test
