#pragma once
// A short scripted session for the fault walks: the first start with a repair, the daily
// credit, a grant, six spins that complete the sena card and pay its award, spins into every
// bonus and every pick of each, and plain spins. After every
// step it checks that what the engine shows is the saved game, as the target reads it back;
// a step whose save failed must leave both as they were before it, and is pressed again once
// the game's own retry of the save worked.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/FastRandom.h"
#include "tests/engine/EngineFixture.h"

namespace selva::test {

// Where the session keeps its game.
class SessionTarget {
public:
    using Lookup = std::function<std::optional<int32_t>(const char*)>;
    virtual ~SessionTarget() = default;
    // Opens the game's store on a saved game holding the values of seedSavedGame; null when
    // the store cannot be opened (the game does not start).
    virtual SettingsStore* start() = 0;
    // The saved game as a fresh start would find it.
    virtual Lookup saved() = 0;
    // Whether the game's process is taken to have died at the last fault: nothing more runs.
    virtual bool dead() const { return false; }
};

// Fails the write numbered failAt (from 1), storing nothing of it; counts every write.
class OneFaultStore final : public SettingsStore {
public:
    Key prepareKey(std::string_view name) override { return inner.prepareKey(name); }
    std::optional<int32_t> read(Key key) const override { return inner.read(key); }
    bool write(std::span<const Entry> entries) override {
        ++writes;
        if (writes == failAt) return false;
        return inner.write(entries);
    }
    MemorySettingsStore inner;
    uint64_t writes = 0;
    uint64_t failAt = 0;  // 0: none fails
};

// A damaged value, so the first start repairs it and writes at once.
template <typename Set>
void seedSavedGame(Set&& set) {
    set("PFLAGS", 1);
    set("PCREDIT", 50000);
    set("SENAMASK", 99);
}

struct SessionFigures {
    uint64_t steps = 0, faults = 0, retries = 0;
    bool started = true;  // false: the store could not be opened
    bool died = false;    // the session ended where the process died
};

// What the engine shows against the saved game, key by key.
inline void expectShownIsStored(Slot& slot, const SessionTarget::Lookup& saved,
                                const std::string& where) {
    SlotData& d = SlotTestAccess::data(slot);
    const auto stored = [&](const char* key) { return saved(key).value_or(INT32_MIN); };
    EXPECT_EQ(stored("PCREDIT"), int32_t(d.credit)) << where;
    EXPECT_EQ(stored("PJACKPOT1"), int32_t(d.jackpot1)) << where;
    EXPECT_EQ(stored("PJACKPOT2"), int32_t(d.jackpot2)) << where;
    EXPECT_EQ(stored("PLASTDAILY"), int32_t(d.lastDailyCredit)) << where;
    EXPECT_EQ(stored("SENAMASK"), int32_t(d.senaMask)) << where;
    EXPECT_EQ(stored("SENA1"), int32_t(d.sena[0])) << where;
    EXPECT_EQ(stored("BSTATE"), int32_t(d.state)) << where;
    if (d.state != SlotState::BET) {
        EXPECT_EQ(stored("BMULT"), int32_t(d.bonusMultiplier)) << where;
        EXPECT_EQ(stored("BPRIZE"), int32_t(d.bonusPrize)) << where;
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(stored(("BVALUE" + std::to_string(k + 1)).c_str()), d.bonusValues[k])
                << where;
    }
}

// Plays the session on `target`, ending with `plainSpins` spins not forced into a bonus (one
// the reels open is played through); returns its figures.
inline SessionFigures playSession(SessionTarget& target, const std::string& trace,
                                  uint32_t plainSpins = 1) {
    SessionFigures figures;
    SettingsStore* store = target.start();
    if (store == nullptr) {
        // The game refused to start: the saved game is the one it found.
        figures.started = false;
        const SessionTarget::Lookup saved = target.saved();
        EXPECT_EQ(saved("PCREDIT"), 50000) << trace << ": a start that failed";
        EXPECT_EQ(saved("SENAMASK"), 99) << trace << ": a start that failed";
        return figures;
    }
    FastRandom random(11);
    FixedWallClock clock(kStartTime);
    NullLog log;
    Slot slot(*store, random, clock, log);
    slot.init();
    if (slot.saveFailed()) {
        ++figures.faults;
        if (target.dead()) {
            figures.died = true;
            const SessionTarget::Lookup saved = target.saved();
            EXPECT_EQ(saved("PCREDIT"), 50000) << trace << ": died in the first start's repair";
            EXPECT_EQ(saved("SENAMASK"), 99) << trace << ": died in the first start's repair";
            return figures;
        }
        EXPECT_EQ(slot.saveGame(), 0) << trace << ": the retry after a failed repair";
    }
    expectShownIsStored(slot, target.saved(), trace + ": first start");

    // Runs one step; false when the session ends there.
    const auto run = [&](const std::string& name, const std::function<int32_t()>& step) {
        ++figures.steps;
        int32_t result = step();
        if (result == Slot::kNotSaved) {
            ++figures.faults;
            // The engine is back where it was, and so is the saved game.
            expectShownIsStored(slot, target.saved(), trace + ": " + name + " (failed)");
            if (target.dead()) {
                figures.died = true;
                return false;
            }
            // A restart now finds the game as the engine shows it.
            FastRandom other(3);
            NullLog quiet;
            Slot again(*store, other, clock, quiet);
            again.init();
            EXPECT_EQ(again.getCredit(), slot.getCredit()) << trace << ": " << name;
            EXPECT_EQ(again.getState(), slot.getState()) << trace << ": " << name;
            EXPECT_EQ(slot.saveGame(), 0) << trace << ": the game's retry";
            ++figures.retries;
            result = step();
        }
        EXPECT_EQ(result, 0) << trace << ": " << name;
        expectShownIsStored(slot, target.saved(), trace + ": " + name);
        return true;
    };

    // Plays every pick of the bonus the last spin opened; false when the session ends there.
    const auto playBonus = [&](const std::string& spinName) {
        for (uint32_t pick = 0; slot.getState() != SlotState::BET && pick < 20; ++pick) {
            const std::string name = spinName + ", pick " + std::to_string(pick);
            bool goesOn = true;
            switch (slot.getState()) {
                case SlotState::BONUS1:
                    goesOn = run(name, [&] { return slot.bonus1Pick(pick); });
                    break;
                case SlotState::BONUS2:
                    goesOn = run(name, [&] { return slot.bonus2Pick(4); });
                    break;
                case SlotState::BONUS3:
                    goesOn = run(name, [&] { return slot.bonus3Pick(1); });
                    break;
                case SlotState::BONUS4:
                    goesOn = run(name, [&] { return slot.bonus4Pick(); });
                    break;
                case SlotState::BONUS5:
                    goesOn = run(name, [&] { return slot.bonus5Pick(); });
                    break;
                case SlotState::BONUS6:
                    goesOn = run(name, [&] { return slot.bonus6Pick(); });
                    break;
                case SlotState::BET:
                    break;
            }
            if (!goesOn) return false;
        }
        return true;
    };

    clock.advance(Slot::kDailyPeriod);
    if (!run("the daily credit", [&] { return slot.addDailyCredit(2000); })) return figures;
    if (!run("a grant", [&] { return slot.grantCredit(3000); })) return figures;
    // Six spins that each cover a number of the card; the sixth pays the sena award.
    for (int ball = 0; ball < 6; ++ball) {
        const std::string name = "a spin covering sena number " + std::to_string(ball + 1);
        if (!run(name, [&] {
                slot.setDebugState(SlotState::BET, false);
                slot.setDebugSena(true);
                return slot.play();
            }))
            return figures;
        if (!playBonus(name)) return figures;
    }
    EXPECT_EQ(slot.getSenaMask(), 0u) << trace << ": the card was completed and a new one drawn";
    for (const SlotState bonus : {SlotState::BONUS1, SlotState::BONUS2, SlotState::BONUS4,
                                  SlotState::BONUS5, SlotState::BONUS6}) {
        const std::string spinName = "a spin into bonus " + std::to_string(int(bonus));
        if (!run(spinName, [&] {
                slot.setDebugState(bonus, false);
                return slot.play();
            }))
            return figures;
        if (!playBonus(spinName)) return figures;
        EXPECT_EQ(slot.getState(), SlotState::BET) << trace << ": " << spinName << " ended";
    }
    for (uint32_t spin = 0; spin < plainSpins; ++spin) {
        if (spin % 100 == 99 && !run("a grant after spin " + std::to_string(spin),
                                     [&] { return slot.grantCredit(20000); }))
            return figures;
        const std::string name = "plain spin " + std::to_string(spin);
        if (!run(name, [&] {
                slot.setDebugState(SlotState::BET, false);
                return slot.play();
            }))
            return figures;
        // The reels may open a bonus of their own.
        if (!playBonus(name)) return figures;
    }
    return figures;
}

}  // namespace selva::test
