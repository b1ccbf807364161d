// The saved game on a file system that goes wrong once: for each kind of fault (a failed write,
// sync or lock, a torn write that fails, a torn write where the process dies), the session is
// replayed once per I/O point of that kind, the fault put at that point. After every step the
// file, opened fresh through the real file system, passes SQLite's integrity check and holds
// the game before the step or after it, never between, and the engine shows what it holds. A
// start that fails leaves the saved game as it was; a death leaves it as it was before the
// step that was being saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/SqliteSettings.h"
#include "tests/engine/FaultSession.h"
#include "tests/store/TempDir.h"
#include "tests/support/FaultVfs.h"

namespace selva::test {
namespace {

using platform::SettingEntry;
using platform::SettingsOpenResult;
using platform::SqliteSettings;

// The engine's view of the store, as the game gives it.
class EngineStore final : public SettingsStore {
public:
    Key prepareKey(std::string_view name) override {
        names.emplace_back(name);
        return Key(names.size() - 1);
    }
    std::optional<int32_t> read(Key key) const override {
        return settings == nullptr ? std::nullopt : settings->get(names[key]);
    }
    bool write(std::span<const Entry> entries) override {
        if (settings == nullptr) return false;
        std::vector<SettingEntry> unit;
        for (const Entry& entry : entries)
            unit.emplace_back(names[entry.key], entry.value);
        return settings->setMany(unit);
    }
    std::vector<std::string> names;
    SqliteSettings* settings = nullptr;
};

class SqliteTarget final : public SessionTarget {
public:
    SqliteTarget(Fault fault, uint64_t failAt) {
        {
            SettingsOpenResult seeded = SqliteSettings::open(dir.path());
            EXPECT_TRUE(seeded.ok()) << seeded.error;
            std::vector<SettingEntry> values;
            seedSavedGame([&](const char* key, int32_t value) { values.emplace_back(key, value); });
            if (seeded.ok()) {
                EXPECT_TRUE(seeded.settings->setMany(values));
            }
        }
        vfs.emplace(fault, failAt);
    }
    ~SqliteTarget() override {
        engineStore.settings = nullptr;
        settings.reset();  // before the file system it was opened through goes
    }

    SettingsStore* start() override {
        SettingsOpenResult opened = SqliteSettings::open(dir.path());
        if (!opened.ok()) return nullptr;
        EXPECT_EQ(opened.recovered, "") << "a fault at the start must never cost the saved game";
        settings = std::move(opened.settings);
        settings->setErrorSink([](const std::string&) {});
        engineStore.settings = settings.get();
        return &engineStore;
    }

    Lookup saved() override {
        if (dead()) {
            // The process died: its connection goes with it, as a new start would find it.
            engineStore.settings = nullptr;
            settings.reset();
        }
        std::map<std::string, int32_t, std::less<>> values;
        sqlite3* db = nullptr;
        const std::string path = (dir.path() / SqliteSettings::kDatabaseName).string();
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, vfs->realName()),
                  SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        std::string verdict = "no answer";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        EXPECT_EQ(verdict, "ok");
        stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return [values](const char* key) -> std::optional<int32_t> {
            const auto it = values.find(key);
            return it == values.end() ? std::nullopt : std::optional<int32_t>(it->second);
        };
    }

    bool dead() const override { return vfs->crashed(); }

    platform::testing::TempDir dir;
    std::optional<FaultVfs> vfs;
    std::unique_ptr<SqliteSettings> settings;
    EngineStore engineStore;
};

struct KindFigures {
    uint64_t points = 0, injected = 0, refusedSteps = 0, steps = 0, failedStarts = 0, deaths = 0;
};

constexpr uint32_t kSpinsPastAFold = 1100;

class SqliteFaultWalk : public ::testing::TestWithParam<Fault> {};

TEST_P(SqliteFaultWalk, TheSavedGameIsBeforeOrAfterEveryStepAndTheEngineShowsIt) {
    const Fault fault = GetParam();
    // Commits do not wait for the disk; the log is folded into the file, with its syncs, once
    // it has grown past a thousand pages: the sync walk plays on until it has been.
    const uint32_t plainSpins = fault == Fault::Sync ? kSpinsPastAFold : 1;
    KindFigures figures;
    {
        SqliteTarget clean(fault, 0);
        const SessionFigures plain = playSession(clean, "no fault", plainSpins);
        ASSERT_EQ(plain.faults, 0u);
        ASSERT_TRUE(plain.started);
        figures.points = clean.vfs->count();
    }
    ASSERT_GT(figures.points, 0u) << "the session meets no " << faultName(fault);
    for (uint64_t n = 1; n <= figures.points; ++n) {
        SqliteTarget target(fault, n);
        const SessionFigures f = playSession(
            target, std::string(faultName(fault)) + " at point " + std::to_string(n), plainSpins);
        figures.injected += target.vfs->injected() ? 1 : 0;
        figures.refusedSteps += f.faults;
        figures.steps += f.steps;
        figures.failedStarts += f.started ? 0 : 1;
        figures.deaths += f.died ? 1 : 0;
        // At most the one step the fault hit did not happen.
        EXPECT_LE(f.faults, 1u) << faultName(fault) << " at point " << n;
        if (HasFailure()) break;  // one replay's report is enough to see the fault
    }
    EXPECT_EQ(figures.injected, figures.points) << "every point was reached again";
    std::printf(
        "%s: %llu points, %llu faults injected, %llu steps played, %llu steps refused, "
        "%llu starts refused, %llu deaths\n",
        faultName(fault), (unsigned long long)figures.points, (unsigned long long)figures.injected,
        (unsigned long long)figures.steps, (unsigned long long)figures.refusedSteps,
        (unsigned long long)figures.failedStarts, (unsigned long long)figures.deaths);
}

std::string kindName(const ::testing::TestParamInfo<Fault>& param) {
    constexpr const char* kNames[] = {"Write", "Sync", "Lock", "TornWrite", "TornWriteThenCrash"};
    return kNames[int(param.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SqliteFaultWalk,
                         ::testing::Values(Fault::Write, Fault::Sync, Fault::Lock, Fault::TornWrite,
                                           Fault::TornWriteThenCrash),
                         kindName);

}  // namespace
}  // namespace selva::test
