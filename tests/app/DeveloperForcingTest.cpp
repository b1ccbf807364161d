// The forcings a script asks for reach the engine's next spin, and those that cannot apply to
// it are said so and left unset.
#include <gtest/gtest.h>

#include "app/DeveloperForcing.h"
#include "engine/FastRandom.h"
#include "tests/engine/EngineFixture.h"

namespace selva::app {
namespace {

class DeveloperForcingTest : public ::testing::Test {
protected:
    DeveloperForcingTest() {
        log.setEcho(false);
        log.setCapture(true);
        slot.init();
    }
    // Lines and bet as given, from the 25 lines at bet 1 the engine starts with.
    void play(uint32_t lines, uint32_t bet) {
        while (slot.getLines() != lines)
            slot.lineUp();
        while (slot.getBet() != bet)
            slot.betUp();
    }

    bool loggedStartingWith(const std::string& start) const {
        for (const auto& line : log.captured())
            if (line.text.rfind(start, 0) == 0) return true;
        return false;
    }

    MemorySettingsStore settings;
    FastRandom random{11};
    FixedWallClock clock;
    NullLog engineLog;
    Slot slot{settings, random, clock, engineLog};
    platform::Log log;
};

TEST_F(DeveloperForcingTest, EachBonusForcingLandsTheNextSpinInItsBonus) {
    const std::vector<std::pair<std::string, SlotState>> cases = {{"BONUS1", SlotState::BONUS1},
                                                                  {"BONUS2", SlotState::BONUS2},
                                                                  {"BONUS4", SlotState::BONUS4},
                                                                  {"BONUS5", SlotState::BONUS5},
                                                                  {"BONUS6", SlotState::BONUS6}};
    for (const auto& [kind, state] : cases) {
        forceNextSpin(slot, kind, "script line 3: ", log);
        EXPECT_TRUE(log.contains("script line 3: force " + kind + ": set for the next spin"))
            << kind;
        ASSERT_EQ(slot.play(), 0) << kind;
        EXPECT_EQ(slot.getState(), state) << kind;
        // Leave the bonus for the next case; the forcing is used up.
        for (int pass = 0; pass < 16 && slot.getState() != SlotState::BET; ++pass) {
            if (slot.bonus1Pick(uint32_t(pass)) == 0) continue;
            slot.bonus2Pick(2), slot.bonus3Pick(2), slot.bonus4Pick(), slot.bonus5Pick(),
                slot.bonus6Pick();
        }
        ASSERT_EQ(slot.getState(), SlotState::BET) << kind;
        EXPECT_EQ(SlotTestAccess::debugState(slot), SlotState::BET) << kind;
    }
}

TEST_F(DeveloperForcingTest, JackpotAndSenaForcingsApplyOnlyWhereTheyCan) {
    struct Case {
        std::string kind;
        uint32_t lines, bet;
        bool applies;
    };
    const std::vector<Case> cases = {{"JACKPOT", 25, 2, true},
                                     {"JACKPOT", 25, 1, false},
                                     {"JACKPOT", 24, 10, false},
                                     {"SENA", 25, 1, true},
                                     {"SENA", 24, 1, false}};
    for (const Case& c : cases) {
        const std::string name =
            c.kind + " on " + std::to_string(c.lines) + " lines at bet " + std::to_string(c.bet);
        play(c.lines, c.bet);
        log.clearCaptured();
        const uint32_t covered = slot.getSenaMask();
        forceNextSpin(slot, c.kind, "script line 7: ", log);
        EXPECT_EQ(loggedStartingWith("script line 7: force " + c.kind + " cannot apply"),
                  !c.applies)
            << name;
        const bool& forced = c.kind == "JACKPOT" ? SlotTestAccess::debugJackpot(slot)
                                                 : SlotTestAccess::debugSena(slot);
        EXPECT_EQ(forced, c.applies) << name;
        ASSERT_EQ(slot.play(), 0) << name;
        // A forced sena ball always covers a number; a forced jackpot is searched for within the
        // engine's draw limit, so it may miss.
        if (c.kind == "SENA") {
            EXPECT_EQ(slot.getSenaMask() != covered || slot.getSenaPrize() > 0, c.applies) << name;
        }
        EXPECT_FALSE(SlotTestAccess::debugJackpot(slot) || SlotTestAccess::debugSena(slot)) << name;
    }
}

}  // namespace
}  // namespace selva::app
