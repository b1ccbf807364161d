// The recall of played games in the saved game's file: a staged game goes in the transaction
// of the next save and only with it, survives a reopen, and the file keeps the newest 100.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <string>

#include "TempDir.h"
#include "platform/store/SqliteSettings.h"

namespace selva::platform {
namespace {

std::string scalar(const std::filesystem::path& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    sqlite3_stmt* stmt = nullptr;
    std::string out = "<none>";
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return out;
}

void exec(const std::filesystem::path& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw);
}

class GameRecords : public ::testing::Test {
protected:
    std::unique_ptr<SqliteSettings> open() {
        SettingsOpenResult r = SqliteSettings::open(tmp.path());
        EXPECT_TRUE(r.ok()) << r.error;
        return std::move(r.settings);
    }
    std::filesystem::path database() const { return tmp.path() / SqliteSettings::kDatabaseName; }
    testing::TempDir tmp;
};

TEST_F(GameRecords, AStagedGameIsWrittenWithTheNextSaveAndSurvivesAReopen) {
    auto store = open();
    ASSERT_TRUE(store);
    store->stageRecord({1, "first"});
    EXPECT_TRUE(store->records().empty()) << "staged is not kept yet";
    EXPECT_EQ(scalar(database(), "SELECT count(*) FROM history"), "0");
    const std::array<SettingEntry, 1> save = {{{"PCREDIT", 9975}}};
    ASSERT_TRUE(store->write(save));
    store->stageRecord({1, "first, rewritten"});  // a later step of the same game
    store->stageRecord({2, "second"});
    ASSERT_TRUE(store->write(save));
    const std::vector<GameRecord> expected = {{2, "second"}, {1, "first, rewritten"}};
    EXPECT_EQ(store->records(), expected);
    store.reset();
    store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->records(), expected);
    EXPECT_EQ(store->get("PCREDIT"), 9975);
}

// A failed save takes its staged game with it: the step it records did not happen, so a retry
// of the save writes no game unless the step is played (and staged) again.
TEST_F(GameRecords, AFailedSaveKeepsNeitherTheStepNorItsGame) {
    auto store = open();
    ASSERT_TRUE(store);
    store->setErrorSink([](const std::string&) {});
    exec(database(),
         "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'PCREDIT' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    store->stageRecord({1, "the spin"});
    const std::array<SettingEntry, 1> save = {{{"PCREDIT", 9975}}};
    EXPECT_FALSE(store->write(save));
    EXPECT_TRUE(store->records().empty());
    EXPECT_EQ(scalar(database(), "SELECT count(*) FROM history"), "0")
        << "rolled back with the save";

    // The game's record is the one that fails this time: the save goes with it.
    exec(database(), "DROP TRIGGER refuse");
    exec(database(),
         "CREATE TRIGGER refuse BEFORE INSERT ON history BEGIN SELECT RAISE(ABORT, 'refused by "
         "test'); END");
    store->stageRecord({1, "the spin"});
    EXPECT_FALSE(store->write(save));
    EXPECT_EQ(scalar(database(), "SELECT count(*) FROM settings WHERE key = 'PCREDIT'"), "0");
    EXPECT_EQ(store->get("PCREDIT"), std::nullopt);

    exec(database(), "DROP TRIGGER refuse");
    ASSERT_TRUE(store->write(save)) << "the retry of the save";
    EXPECT_TRUE(store->records().empty()) << "no game for a step that did not happen";
    store->stageRecord({1, "the spin"});
    ASSERT_TRUE(store->write(save)) << "the step played again";
    EXPECT_EQ(store->records(), (std::vector<GameRecord>{{1, "the spin"}}));
    EXPECT_EQ(scalar(database(), "SELECT record FROM history WHERE game = 1"), "the spin");
}

TEST_F(GameRecords, TheFileKeepsTheNewestHundred) {
    auto store = open();
    ASSERT_TRUE(store);
    const std::array<SettingEntry, 1> save = {{{"PCREDIT", 1}}};
    for (int64_t game = 1; game <= 130; ++game) {
        store->stageRecord({game, "game " + std::to_string(game)});
        ASSERT_TRUE(store->write(save));
    }
    const std::vector<GameRecord> kept = store->records();
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), (GameRecord{130, "game 130"}));
    EXPECT_EQ(kept.back(), (GameRecord{31, "game 31"}));
    EXPECT_EQ(scalar(database(), "SELECT count(*) || ' ' || min(game) FROM history"), "100 31");
}

}  // namespace
}  // namespace selva::platform
