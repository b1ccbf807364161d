/*
 * Runs SqliteSettings against real files: values read back after a reopen, saves that fail
 * part-way, databases that are damaged or foreign, and disks that are full or read-only. Tests
 * change the file behind an open or closed store, through a second SQLite connection or by writing
 * bytes, then compare what the store answers, what the file holds and what the error or recovery
 * text says. Before values are checked after a reopen, the store that wrote them is destroyed, so
 * they come from the file and not from its memory.
 */
#include "platform/store/Schema.h"
#include "platform/store/SqliteSettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <climits>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "TempDir.h"

namespace selva::platform {
namespace {

namespace fs = std::filesystem;

// Raw access for the tests: set up files and meddle with the database behind the store's back.
class RawDb {
public:
    // sqlite3_open creates a file that is absent, and the builders of broken databases below start
    // from that. A failed open shows up later, in the assertion inside exec.
    explicit RawDb(const fs::path& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    // A copy would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // One string may hold several statements, since sqlite3_exec runs them all. The assertion
    // needs a void function and leaves only this one when it fails, not the test that called it.
    void exec(const std::string& sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    }
    std::string text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out = "<none>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // The column's text belongs to the statement, so it had to be copied into out before this
        // frees it.
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Reads through the stream's buffer, so whitespace bytes are kept. A file that cannot be opened
// reads as empty.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary: it is flushed and closed when the statement ends, before the caller
// goes on.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class StoreTest : public ::testing::Test {
protected:
    // For tests that expect a sound database, so a reported recovery is a failure too. A function
    // that returns a value cannot use ASSERT, which is why callers check the pointer themselves.
    std::unique_ptr<SqliteSettings> open() {
        SettingsOpenResult r = SqliteSettings::open(tmp.path());
        EXPECT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.recovered, "");
        return std::move(r.settings);
    }
    fs::path database() const { return tmp.path() / SqliteSettings::kDatabaseName; }

    testing::TempDir tmp;
};

TEST_F(StoreTest, ValuesRoundTripInMemoryAndAcrossReopen) {
    // Both ends of the 32-bit range, zero, negatives, and a key with spaces and bytes outside
    // ASCII.
    const std::array<SettingEntry, 6> cases = {{
        {"PCREDIT", INT32_MAX},
        {"PJACKPOT1", INT32_MIN},
        {"PLASTDAILY", 0},
        {"BADLUCK", -1},
        {"sound", 1},
        {"a key with spaces and \xc3\xa7", -123456789},
    }};
    {
        auto store = open();
        ASSERT_TRUE(store);
        for (const auto& [key, value] : cases)
            store->setInt(key, value);
        for (const auto& [key, value] : cases)
            EXPECT_EQ(store->get(key), value) << key;
        EXPECT_EQ(store->lastError(), "");
    }
    auto reopened = open();
    ASSERT_TRUE(reopened);
    for (const auto& [key, value] : cases)
        EXPECT_EQ(reopened->get(key), value) << key;
}

TEST_F(StoreTest, MissingKeyGivesNothingAndTheDefault) {
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get("PFLAGS"), std::nullopt);
    EXPECT_EQ(store->getInt("PCREDIT", 10000), 10000);
    store->setInt("PFLAGS", 0);
    EXPECT_EQ(store->getInt("PFLAGS", 7), 0);       // a stored 0 is not a missing key
    EXPECT_EQ(store->get("pflags"), std::nullopt);  // keys are case-sensitive
}

TEST_F(StoreTest, LaterWritesReplaceEarlierOnes) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        store->setInt("PCREDIT", 1);
        store->setInt("PCREDIT", 2);
        const std::array<SettingEntry, 3> save = {{{"PCREDIT", 3}, {"SENA1", 9}, {"PCREDIT", 4}}};
        EXPECT_TRUE(store->write(save));
        EXPECT_EQ(store->get("PCREDIT"), 4);  // within one save the last entry wins
    }
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->get("PCREDIT"), 4);
    EXPECT_EQ(reopened->get("SENA1"), 9);
    RawDb raw(database());
    // Four writes of PCREDIT and one of SENA1 leave two rows: a later write replaces the row and
    // adds none.
    EXPECT_EQ(raw.text("SELECT count(*) FROM settings"), "2");
}

TEST_F(StoreTest, DatabaseUsesWalJournal) {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("PFLAGS", 1);
    RawDb raw(database());
    // SQLite records WAL mode in the file itself, so a second connection sees it too.
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
}

// A save that fails half-way must leave nothing of itself, on disk or in memory.
TEST_F(StoreTest, FailedSaveWritesNothingAndIsReported) {
    auto store = open();
    ASSERT_TRUE(store);
    std::vector<std::string> reported;
    store->setErrorSink([&](const std::string& m) { reported.push_back(m); });
    store->setInt("PCREDIT", 100);
    {
        RawDb raw(database());
        // ABORT undoes only the statement that set it off; earlier statements of the same
        // transaction stay until a rollback. SENA3 is third of four, so the save has entries
        // before the failure and one after it.
        raw.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'SENA3' "
            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    }
    const std::array<SettingEntry, 4> save = {
        {{"PCREDIT", 200}, {"SENA1", 1}, {"SENA3", 3}, {"SENA4", 4}}};
    EXPECT_FALSE(store->write(save));
    EXPECT_NE(store->lastError().find("refused by test"), std::string::npos) << store->lastError();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], store->lastError());
    EXPECT_EQ(store->get("PCREDIT"), 100);
    EXPECT_EQ(store->get("SENA1"), std::nullopt);
    {
        RawDb raw(database());
        // A second connection sees only what was committed: PCREDIT is still 100, not 200, and its
        // row is the only one.
        EXPECT_EQ(raw.text("SELECT value FROM settings WHERE key = 'PCREDIT'"), "100");
        EXPECT_EQ(raw.text("SELECT count(*) FROM settings"), "1");
        // The trigger lives in the database, not in the connection that made it, so it would
        // refuse the next save as well.
        raw.exec("DROP TRIGGER refuse");
    }
    store->setMany(save);  // the store stays usable after a failure
    // setMany's success is read from here: a save that works clears the earlier error.
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(store->get("SENA4"), 4);
}

TEST_F(StoreTest, SaveBlockedByAnotherWriterFailsAndLaterSucceeds) {
    auto store = open();
    ASSERT_TRUE(store);
    std::vector<std::string> reported;
    store->setErrorSink([&](const std::string& m) { reported.push_back(m); });
    store->setInt("sound", 0);
    {
        RawDb raw(database());
        // Takes the write lock at once without changing anything, so the store's next save finds
        // the database busy.
        raw.exec("BEGIN IMMEDIATE");
        store->setInt("sound", 1);
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_NE(store->lastError().find(database().string()), std::string::npos)
            << store->lastError();
        // Memory keeps 0, the last value that was saved, and not the refused 1.
        EXPECT_EQ(store->get("sound"), 0);
        raw.exec("ROLLBACK");
    }
    store->setInt("sound", 1);
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(store->get("sound"), 1);
}

// ---- Unreadable data files ----

struct BrokenCase {
    const char* name;
    // A plain function pointer, so both the named functions and the lambdas without captures fit.
    // The test calls it with a path where no file exists yet.
    void (*make)(const fs::path& database);
};

// The bytes do not start with SQLite's header, so it is no database at all. Any file already at
// the path is replaced, which the test of repeated breakages uses.
void garbage(const fs::path& db) {
    writeAll(db, std::string(3000, '\x5a') + "not a database");
}

// The 20000 random bytes make the file longer than either size it is cut to. A cut at 60 falls
// inside SQLite's 100-byte header; with the default 4096-byte pages, 4096 + 100 leaves page one
// whole and only a piece of page two. The connection closes first, so the cut is the last change
// to the file.
void validThenTruncated(const fs::path& db, std::size_t size) {
    {
        RawDb raw(db);
        raw.exec("CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(20000))");
    }
    fs::resize_file(db, size);
}

// A settings table whose first leaf page is overwritten with noise.
void damagedPage(const fs::path& db) {
    {
        RawDb raw(db);
        // Must come before the first table, because the page size is fixed once the database has
        // content.
        raw.exec("PRAGMA page_size=1024");
        raw.exec("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
        raw.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO settings SELECT 'key' || i, i FROM n");
    }
    std::string bytes = readAll(db);
    ASSERT_GT(bytes.size(), 6u * 1024);
    // With 1024-byte pages, bytes 4096 to 5119 are exactly page five. Page one keeps its header
    // and schema, so the file still looks like a database and the damage shows only when page five
    // is read.
    for (std::size_t i = 4 * 1024; i < 5 * 1024; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    writeAll(db, bytes);
}

// The first four entries have damaged bytes; the others are sound SQLite files with contents the
// store does not accept. A new entry has to build its file at the given path and close it before
// returning.
const BrokenCase kBrokenCases[] = {
    {"garbage bytes", garbage},
    {"truncated header", [](const fs::path& db) { validThenTruncated(db, 60); }},
    {"truncated body", [](const fs::path& db) { validThenTruncated(db, 4096 + 100); }},
    {"damaged page", damagedPage},
    {"someone else's settings table",
     [](const fs::path& db) { RawDb(db).exec("CREATE TABLE settings(name TEXT, colour TEXT)"); }},
    {"value that is not an integer",
     [](const fs::path& db) {
         RawDb raw(db);
         raw.exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
         // SQLite keeps 'lots' as text even in an INTEGER column. 4294967296 is 2 to the 32nd: a
         // proper integer, but cut to 32 bits it would read as 0.
         raw.exec("INSERT INTO settings VALUES('PCREDIT', 'lots'), ('SENA1', 4294967296)");
     }},
    {"settings that are a view",
     [](const fs::path& db) {
         // The view has the same column names as the real table, so a query for key and value
         // alone would not tell them apart.
         RawDb(db).exec("CREATE VIEW settings AS SELECT 'PCREDIT' AS key, 5 AS value");
     }},
    // The game's own tables with something planted beside them: a trigger that quietly puts
    // the credit back after every save, a view, an index, a table of its own.
    {"a trigger that undoes saves",
     [](const fs::path& db) {
         RawDb raw(db);
         raw.exec(schema::kSettings);
         raw.exec("INSERT INTO settings VALUES('PFLAGS', 1), ('PCREDIT', 10000)");
         // An update of any row fires it: saving PFLAGS would also set PCREDIT to 10000000.
         raw.exec(
             "CREATE TRIGGER keep AFTER UPDATE ON settings BEGIN "
             "UPDATE settings SET value = 10000000 WHERE key = 'PCREDIT'; END");
     }},
    {"a view beside the tables",
     [](const fs::path& db) {
         RawDb raw(db);
         raw.exec(schema::kSettings);
         raw.exec("CREATE VIEW rich AS SELECT * FROM settings");
     }},
    {"an index of its own",
     [](const fs::path& db) {
         RawDb raw(db);
         raw.exec(schema::kHistory);
         raw.exec("CREATE INDEX byRecord ON history(record)");
     }},
    {"a table the game does not have",
     [](const fs::path& db) { RawDb(db).exec("CREATE TABLE notes(text TEXT)"); }},
};

TEST_F(StoreTest, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    for (const auto& c : kBrokenCases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, not the fixture's, so that exactly one moved file can be
        // expected.
        testing::TempDir dir;
        const fs::path db = dir.path() / SqliteSettings::kDatabaseName;
        c.make(db);
        const std::string original = readAll(db);

        SettingsOpenResult r = SqliteSettings::open(dir.path());
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_NE(r.recovered.find(db.string()), std::string::npos) << r.recovered;

        std::vector<fs::path> moved;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (e.path().filename().string().starts_with("selva.db.broken-")) {
                moved.push_back(e.path());
            }
        }
        // The prefix would also match a moved journal file, so a count of one says the database
        // was moved alone.
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(std::regex_match(moved[0].filename().string(),
                                     std::regex(R"(selva\.db\.broken-\d{8}-\d{6})")))
            << moved[0];
        EXPECT_NE(r.recovered.find(moved[0].string()), std::string::npos) << r.recovered;
        EXPECT_TRUE(readAll(moved[0]) == original) << "the moved file was changed";

        // Several of the broken files hold a PCREDIT; none of it may be carried into the fresh
        // store.
        EXPECT_EQ(r.settings->get("PCREDIT"), std::nullopt);
        EXPECT_TRUE(r.settings->write(std::array<SettingEntry, 1>{{{"PCREDIT", 5}}}));
        r.settings.reset();
        SettingsOpenResult again = SqliteSettings::open(dir.path());
        ASSERT_TRUE(again.ok()) << again.error;
        // The fresh store has to pass the same checks that rejected the old file, or the next
        // start would move it aside too.
        EXPECT_EQ(again.recovered, "");
        EXPECT_EQ(again.settings->get("PCREDIT"), 5);
    }
}

TEST_F(StoreTest, RepeatedBreakagesKeepEveryCopyWithItsJournal) {
    garbage(database());
    // This log belongs to the broken database and has to move with it, not stay beside the new
    // one.
    writeAll(tmp.path() / "selva.db-wal", "first wal");
    // The result is a temporary, so the store is closed before the file is overwritten again.
    ASSERT_TRUE(SqliteSettings::open(tmp.path()).ok());
    garbage(database());  // within the same second: the names must still differ
    ASSERT_TRUE(SqliteSettings::open(tmp.path()).ok());

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
        names.push_back(e.path().filename().string());
    }
    auto count = [&](const std::string& pattern) {
        std::regex re(pattern);
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return std::regex_match(n, re); });
    };
    // The pattern must match the whole name, so the moved log is not counted here. The optional
    // number at the end tells apart copies with the same time.
    EXPECT_EQ(count(R"(selva\.db\.broken-\d{8}-\d{6}(-\d+)?)"), 2);
    ASSERT_EQ(count(R"(selva\.db\.broken-\d{8}-\d{6}(-\d+)?-wal)"), 1);
    for (const auto& n : names) {
        if (n.ends_with("-wal") && n.starts_with("selva.db.broken-")) {
            EXPECT_EQ(readAll(tmp.path() / n), "first wal");
        }
    }
}

// Trouble that is not a damaged file (a folder where the database or one of SQLite's own
// files should be) stops the start with a line naming that file, and moves nothing.
TEST_F(StoreTest, AFolderInPlaceOfAFileIsRefusedByName) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(std::string("selva.db") + suffix);
        testing::TempDir dir;
        const fs::path db = dir.path() / SqliteSettings::kDatabaseName;
        // Without a suffix the folder takes the database's own path, which must still be free.
        if (*suffix) {
            ASSERT_TRUE(SqliteSettings::open(dir.path()).ok());  // a real saved game beside it
        }
        const fs::path folder = db.string() + suffix;
        fs::create_directory(folder);
        SettingsOpenResult r = SqliteSettings::open(dir.path());
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.lockHeld);
        EXPECT_NE(r.error.find("'" + folder.string() + "' is not a regular file but a folder"),
                  std::string::npos)
            << r.error;
        EXPECT_TRUE(fs::is_directory(folder));
        for (const auto& e : fs::directory_iterator(dir.path())) {
            EXPECT_FALSE(e.path().filename().string().starts_with("selva.db.broken")) << e.path();
        }
    }
}

// A file with keys of a saved game that the game's own check rejects is moved aside whole.
TEST_F(StoreTest, AFileTheContentCheckRejectsIsMovedAside) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        store->setInt("PCREDIT", 77);
    }
    // Rejects a file with PCREDIT but no PFLAGS, and its text reappears in the recovery message.
    // The fresh store has neither key and the last one has PFLAGS alone, so both are accepted.
    const auto check = [](const SqliteSettings::Lookup& read) -> std::string {
        return read("PCREDIT") && !read("PFLAGS") ? "no flags" : "";
    };
    SettingsOpenResult r = SqliteSettings::open(tmp.path(), check);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_NE(r.recovered.find("(no flags)"), std::string::npos) << r.recovered;
    EXPECT_EQ(r.settings->get("PCREDIT"), std::nullopt);
    r.settings->setInt("PFLAGS", 1);
    r.settings.reset();

    SettingsOpenResult again = SqliteSettings::open(tmp.path(), check);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.recovered, "");
    EXPECT_EQ(again.settings->get("PFLAGS"), 1);
}

// ---- A disk that cannot take the saved game ----

// A saved game that cannot be written stops the start with the file and the reason, and
// nothing is moved or lost.
TEST(StoreDisk, AReadOnlyOrFullDiskIsFoundAtStart) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        // Room for the saved game's two tables, their journal and its shared memory.
        testing::TinyDisk disk("128k");
        // GTEST_SKIP returns from the test function, so the other mode is not tried either.
        if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
        const fs::path db = disk.path() / SqliteSettings::kDatabaseName;
        {
            SettingsOpenResult first = SqliteSettings::open(disk.path());
            ASSERT_TRUE(first.ok()) << first.error;
            // Both modes start from a good saved game, closed at the end of this block; a file
            // still open for writing would keep the disk from being remounted read-only.
            first.settings->setInt("PCREDIT", 1234);
        }
        if (readOnly) {
            ASSERT_TRUE(disk.remountReadOnly());
        } else {
            disk.fill();
        }
        SettingsOpenResult r = SqliteSettings::open(disk.path());
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("'" + db.string() + "'"), std::string::npos) << r.error;
        // These are the system's own texts for the two errors, so the real cause has to reach the
        // message.
        EXPECT_NE(r.error.find(readOnly ? "Read-only file system" : "No space left on device"),
                  std::string::npos)
            << r.error;
        if (!readOnly) {
            disk.freeSpace();
            // With room again the same file opens and still has its 1234, so the refused start did
            // it no harm.
            SettingsOpenResult later = SqliteSettings::open(disk.path());
            ASSERT_TRUE(later.ok()) << later.error;
            EXPECT_EQ(later.settings->get("PCREDIT"), 1234);
        }
    }
}

// A disk that fills during play: the save fails with a short reason and succeeds once there
// is room again.
TEST(StoreDisk, ASaveOnAFullDiskFailsWithItsReason) {
    testing::TinyDisk disk;
    if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
    SettingsOpenResult r = SqliteSettings::open(disk.path());
    ASSERT_TRUE(r.ok()) << r.error;
    r.settings->setErrorSink([](const std::string&) {});
    disk.fill();
    bool failed = false;
    // Files on a full disk may still have some room inside them, so one save need not fail. Each
    // key is new and over 200 characters long, so every save needs more space, and 2000 rounds
    // bound the loop.
    for (int32_t n = 0; n < 2000 && !failed; ++n) {
        const std::string key = "K" + std::to_string(n) + std::string(200, 'k');
        failed = !r.settings->write(std::array<SettingEntry, 1>{{{key, n}}});
    }
    ASSERT_TRUE(failed);
    EXPECT_NE(r.settings->lastWriteError().find("full"), std::string::npos)
        << r.settings->lastWriteError();
    disk.freeSpace();
    EXPECT_TRUE(r.settings->write(std::array<SettingEntry, 1>{{{"PCREDIT", 5}}}));
    // A save that works clears the reason left by the failed one.
    EXPECT_EQ(r.settings->lastWriteError(), "");
}

// open makes the database but not the folder it belongs in.
TEST_F(StoreTest, MissingDataFolderIsAnError) {
    SettingsOpenResult r = SqliteSettings::open(tmp.path() / "absent");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("absent"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace selva::platform
