// A store that fails one write, walked over every write of a session: the first start with a
// repair, the daily credit, a grant, the sena award, spins into every bonus and every pick of
// each. Whichever write fails, the saved game after each step is the game before the step or
// after it, never between; what the engine shows is what the store holds; a restart on the
// store finds the same game; and the session, played on, ends with every step done once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine/FaultSession.h"

namespace selva::test {
namespace {

// The session's game in memory, behind that store.
class MemoryTarget final : public SessionTarget {
public:
    explicit MemoryTarget(uint64_t failAt) { store.failAt = failAt; }
    SettingsStore* start() override {
        seedSavedGame([&](const char* key, int32_t value) { store.inner.set(key, value); });
        return &store;
    }
    Lookup saved() override {
        return [this](const char* key) { return store.inner.get(key); };
    }
    OneFaultStore store;
};

TEST(FaultWalk, EveryWriteOfASessionCanFailAndTheSavedGameIsNeverBetweenSteps) {
    MemoryTarget clean(0);
    const SessionFigures plain = playSession(clean, "no fault");
    ASSERT_EQ(plain.faults, 0u);
    const uint64_t writes = clean.store.writes;
    ASSERT_GT(writes, 12u) << "the session saves at every step";
    uint64_t faults = 0;
    for (uint64_t n = 1; n <= writes; ++n) {
        MemoryTarget target(n);
        const SessionFigures f = playSession(target, "write " + std::to_string(n) + " fails");
        EXPECT_EQ(f.faults, 1u) << "write " << n;
        faults += f.faults;
    }
    EXPECT_EQ(faults, writes);
    std::printf("fault walk: %llu writes, each failed once, %llu steps in the plain session\n",
                (unsigned long long)writes, (unsigned long long)plain.steps);
}

}  // namespace
}  // namespace selva::test
