// A store that fails one write, walked over every write of a session: the first start with a
// repair, the daily credit, a grant, spins into every bonus and every pick of each. Whichever
// write fails, the saved game after each step is the game before the step or after it, never
// between; what the engine shows is what the store holds; a restart on the store finds the
// same game; and the session, played on, ends with every step done once.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/FastRandom.h"
#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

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

struct Figures {
    uint64_t steps = 0, faults = 0, retries = 0;
};

// What the engine shows against what the store holds, key by key.
void expectShownIsStored(Slot& slot, const MemorySettingsStore& store, const std::string& where) {
    SlotData& d = SlotTestAccess::data(slot);
    const auto stored = [&](const char* key) { return store.get(key).value_or(INT32_MIN); };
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
            EXPECT_EQ(stored(("BVALUE" + std::to_string(k + 1)).c_str()), d.bonusValues[k]) << where;
    }
}

// Plays the session on `store`; returns its figures. The player presses a step again when it
// did not happen, after the game's own retry of the save.
Figures playSession(OneFaultStore& store, const std::string& trace) {
    Figures figures;
    FastRandom random(11);
    FixedWallClock clock(kStartTime);
    NullLog log;
    // A damaged value, so the first start repairs it and writes at once.
    store.inner.set("PFLAGS", 1);
    store.inner.set("PCREDIT", 50000);
    store.inner.set("SENAMASK", 99);
    Slot slot(store, random, clock, log);
    slot.init();
    if (slot.saveFailed()) {
        ++figures.faults;
        EXPECT_EQ(slot.saveGame(), 0) << trace << ": the retry after a failed repair";
    }
    expectShownIsStored(slot, store.inner, trace + ": first start");

    const auto run = [&](const std::string& name, const std::function<int32_t()>& step) {
        ++figures.steps;
        int32_t result = step();
        if (result == Slot::kNotSaved) {
            ++figures.faults;
            expectShownIsStored(slot, store.inner, trace + ": " + name + " (failed)");
            // A restart now finds the game as the engine shows it.
            FastRandom other(3);
            NullLog quiet;
            Slot again(store, other, clock, quiet);
            again.init();
            EXPECT_EQ(again.getCredit(), slot.getCredit()) << trace << ": " << name;
            EXPECT_EQ(again.getState(), slot.getState()) << trace << ": " << name;
            EXPECT_EQ(slot.saveGame(), 0) << trace << ": the game's retry";
            ++figures.retries;
            result = step();
        }
        EXPECT_EQ(result, 0) << trace << ": " << name;
        expectShownIsStored(slot, store.inner, trace + ": " + name);
    };

    clock.advance(Slot::kDailyPeriod);
    run("the daily credit", [&] { return slot.addDailyCredit(2000); });
    run("a grant", [&] { return slot.grantCredit(3000); });
    for (const SlotState bonus : {SlotState::BONUS1, SlotState::BONUS2, SlotState::BONUS4, SlotState::BONUS5,
                                  SlotState::BONUS6, SlotState::BET}) {
        const std::string spinName = "a spin into bonus " + std::to_string(int(bonus));
        run(spinName, [&] {
            slot.setDebugState(bonus, false);
            return slot.play();
        });
        for (uint32_t pick = 0; slot.getState() != SlotState::BET && pick < 20; ++pick) {
            const std::string name = spinName + ", pick " + std::to_string(pick);
            switch (slot.getState()) {
                case SlotState::BONUS1: run(name, [&] { return slot.bonus1Pick(pick); }); break;
                case SlotState::BONUS2: run(name, [&] { return slot.bonus2Pick(4); }); break;
                case SlotState::BONUS3: run(name, [&] { return slot.bonus3Pick(1); }); break;
                case SlotState::BONUS4: run(name, [&] { return slot.bonus4Pick(); }); break;
                case SlotState::BONUS5: run(name, [&] { return slot.bonus5Pick(); }); break;
                case SlotState::BONUS6: run(name, [&] { return slot.bonus6Pick(); }); break;
                case SlotState::BET: break;
            }
        }
        EXPECT_EQ(slot.getState(), SlotState::BET) << trace << ": " << spinName << " ended";
    }
    return figures;
}

TEST(FaultWalk, EveryWriteOfASessionCanFailAndTheSavedGameIsNeverBetweenSteps) {
    OneFaultStore clean;
    const Figures plain = playSession(clean, "no fault");
    ASSERT_EQ(plain.faults, 0u);
    const uint64_t writes = clean.writes;
    ASSERT_GT(writes, 12u) << "the session saves at every step";
    uint64_t faults = 0;
    for (uint64_t n = 1; n <= writes; ++n) {
        OneFaultStore store;
        store.failAt = n;
        const Figures f = playSession(store, "write " + std::to_string(n) + " fails");
        EXPECT_EQ(f.faults, 1u) << "write " << n;
        faults += f.faults;
    }
    EXPECT_EQ(faults, writes);
    std::printf("fault walk: %llu writes, each failed once, %llu steps in the plain session\n",
                (unsigned long long)writes, (unsigned long long)plain.steps);
}

}  // namespace
}  // namespace selva::test
