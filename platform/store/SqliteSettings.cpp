#include "platform/store/SqliteSettings.h"
#include "platform/store/Schema.h"

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/store/FileLock.h"

namespace selva::platform {

namespace fs = std::filesystem;

namespace {

// Long enough to ride out a checkpoint by a tool reading the file; nobody else writes, since
// the lock keeps other copies of the game away.
constexpr int kBusyTimeoutMs = 200;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

using Values = std::map<std::string, int32_t, std::less<>>;

enum class Outcome { Ok, Unreadable, Failed };

// A SQLite result sorted into "the file is not a usable saved game" and every other failure
// (no permission, disk full, out of memory), which must never cost the player the file.
Outcome classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return Outcome::Unreadable;
        default:
            return Outcome::Failed;
    }
}

// SQLite's own words, with the system's reason when a system call failed ("disk I/O error"
// alone does not tell a full disk from a read-only one).
std::string errorText(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string text = message ? message : sqlite3_errstr(rc);
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    if (systemError != 0) text += std::string(" (") + std::strerror(systemError) + ")";
    return text;
}

}  // namespace

struct detail::SqliteStatements {
    Stmt begin;
    Stmt commit;
    Stmt rollback;
    Stmt upsert;
    Stmt upsertRecord;
    Stmt trimRecords;
};

namespace {

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
    bool unwritable = false;  // opened and read, but a write was refused
    Db db;
    std::unique_ptr<detail::SqliteStatements> statements;
    Values values;
    std::map<int64_t, std::string> records;
};

Attempt failed(Outcome outcome, std::string reason) {
    Attempt attempt;
    attempt.outcome = outcome;
    attempt.reason = std::move(reason);
    return attempt;
}

// Runs a statement to the end; the first text column of the first row goes to firstText.
int run(sqlite3* db, const char* sql, std::string* firstText = nullptr, bool* moreRows = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    int rows = 0;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (rows++ == 0 && firstText) {
            const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
            *firstText = text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    if (moreRows) *moreRows = rows > 1;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

std::string checkIntegrity(sqlite3* db, Outcome& outcome) {
    std::string verdict;
    bool moreRows = false;
    int rc = run(db, "PRAGMA integrity_check", &verdict, &moreRows);
    if (rc != SQLITE_OK) {
        outcome = classify(rc);
        return errorText(db, rc);
    }
    if (verdict != "ok" || moreRows) {
        outcome = Outcome::Unreadable;
        return "integrity check failed: " + verdict;
    }
    outcome = Outcome::Ok;
    return {};
}

// The saved game's own tables; the preferences' table is its own store's.
constexpr const char* kSchema[] = {schema::kSettings, schema::kHistory};

constexpr const char* kUpsertRecordSql =
    "INSERT INTO history(game, record) VALUES(?1, ?2) "
    "ON CONFLICT(game) DO UPDATE SET record = excluded.record";
constexpr const char* kTrimRecordsSql = "DELETE FROM history WHERE game <= ?1";

constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Why the file's schema is not exactly the game's (schema::kTables, and nothing else: no
// trigger, view or index, no table of its own); empty when it is. Tables still missing are
// made later.
std::string foreignSchema(sqlite3* db, Outcome& outcome) {
    Stmt stmt;
    int rc = prepare(db, "SELECT type, name, sql FROM sqlite_master", stmt);
    if (rc != SQLITE_OK) {
        outcome = classify(rc);
        return errorText(db, rc);
    }
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const unsigned char* value = sqlite3_column_text(stmt.get(), column);
            return std::string(value ? reinterpret_cast<const char*>(value) : "");
        };
        const std::string type = text(0), name = text(1), sql = text(2);
        bool ours = false;
        for (const char* statement : schema::kTables)
            ours = ours || (type == "table" && sql == schema::storedForm(statement));
        if (!ours) {
            outcome = Outcome::Unreadable;
            return "it holds a " + type + " '" + name.substr(0, 60) + "' that is not the game's";
        }
    }
    if (rc != SQLITE_DONE) {
        outcome = classify(rc);
        return errorText(db, rc);
    }
    return {};
}

// Reads what a file already holds, before anything is written to it, so a file we cannot use
// reaches its moved-aside name exactly as it was found.
std::string readExisting(sqlite3* db, Values& values, Outcome& outcome) {
    std::string found;
    int rc = run(db, "SELECT type FROM sqlite_master WHERE name = 'settings'", &found);
    if (rc == SQLITE_OK && !found.empty() && found != "table") {
        outcome = Outcome::Unreadable;
        return "its 'settings' is a " + found + ", not a table";
    }
    if (rc == SQLITE_OK) {
        if (std::string foreign = foreignSchema(db, outcome); !foreign.empty()) return foreign;
        if (found.empty()) return {};  // a new file
    }
    // A settings table with other columns, or a key that is not unique, is not ours.
    Stmt probe;
    if (rc == SQLITE_OK) rc = prepare(db, kUpsertSql, probe);
    Stmt stmt;
    if (rc == SQLITE_OK) rc = prepare(db, "SELECT key, value FROM settings", stmt);
    if (rc != SQLITE_OK) {
        outcome = (rc & 0xff) == SQLITE_ERROR ? Outcome::Unreadable : classify(rc);
        return errorText(db, rc);
    }
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        sqlite3_int64 value = sqlite3_column_int64(stmt.get(), 1);
        std::string name = key ? key : "";
        if (sqlite3_column_type(stmt.get(), 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            outcome = Outcome::Unreadable;
            return "the value of '" + name + "' is not a 32-bit integer";
        }
        values.insert_or_assign(std::move(name), static_cast<int32_t>(value));
    }
    if (rc != SQLITE_DONE) {
        outcome = classify(rc);
        return errorText(db, rc);
    }
    return {};
}

#if SELVA_ROLLBACK_JOURNAL
// The browser's page keeps its files in memory and copies them to its storage between saves,
// never during one: a rollback journal is all it needs (WAL would need shared memory).
constexpr const char* kJournal = "delete";
constexpr const char* kJournalName = "rollback";
#else
// WAL with synchronous=NORMAL: a commit survives any crash of the game (a power cut may
// lose the newest commits, never mix them) at a fraction of the cost of FULL.
constexpr const char* kJournal = "wal";
constexpr const char* kJournalName = "WAL";
#endif

std::string setUp(sqlite3* db, Outcome& outcome) {
    std::string mode;
    int rc = run(db, (std::string("PRAGMA journal_mode=") + kJournal).c_str(), &mode);
    if (rc == SQLITE_OK && mode != kJournal)
        return std::string("cannot use a ") + kJournalName + " journal (got '" + mode + "')";
    if (rc == SQLITE_OK) rc = run(db, "PRAGMA synchronous=NORMAL");
    for (const char* statement : kSchema)
        if (rc == SQLITE_OK) rc = run(db, statement);
    if (rc != SQLITE_OK) {
        outcome = classify(rc);
        return errorText(db, rc);
    }
    return {};
}

// The recall of games already played; an unreadable one is no saved game of ours.
std::string readRecords(sqlite3* db, std::map<int64_t, std::string>& records, Outcome& outcome) {
    Stmt stmt;
    int rc = prepare(db, "SELECT game, record FROM history ORDER BY game DESC", stmt);
    if (rc == SQLITE_OK) rc = SQLITE_ROW;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        if (records.size() < std::size_t(Settings::kRecordsKept))
            records.emplace(sqlite3_column_int64(stmt.get(), 0), text ? text : "");
    }
    if (rc != SQLITE_DONE) {
        outcome = (rc & 0xff) == SQLITE_ERROR ? Outcome::Unreadable : classify(rc);
        return errorText(db, rc);
    }
    return {};
}

std::string prepareAll(sqlite3* db, detail::SqliteStatements& s, Outcome& outcome) {
    const std::pair<const char*, Stmt*> all[] = {
        {"BEGIN IMMEDIATE", &s.begin},       {"COMMIT", &s.commit},
        {"ROLLBACK", &s.rollback},           {kUpsertSql, &s.upsert},
        {kUpsertRecordSql, &s.upsertRecord}, {kTrimRecordsSql, &s.trimRecords},
    };
    for (const auto& [sql, stmt] : all) {
        int rc = prepare(db, sql, *stmt);
        if (rc != SQLITE_OK) {
            outcome = classify(rc);
            return errorText(db, rc);
        }
    }
    return {};
}

// Commits a real write, so a file that cannot be written (read-only, a full disk, a file-size
// limit) is found at start and not at the first spin. Only the header's user version changes.
std::string proveWritable(sqlite3* db, Outcome& outcome) {
    std::string version;
    int rc = run(db, "PRAGMA user_version", &version);
    const std::string next = std::to_string((std::atoll(version.c_str()) + 1) & 0x7fffffff);
    if (rc == SQLITE_OK) rc = run(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = run(db, ("PRAGMA user_version = " + next).c_str());
    if (rc == SQLITE_OK) rc = run(db, "COMMIT");
    if (rc != SQLITE_OK) {
        std::string reason = errorText(db, rc);
        if (!sqlite3_get_autocommit(db)) run(db, "ROLLBACK");
        outcome = Outcome::Failed;
        return reason;
    }
    return {};
}

Attempt openDatabase(const fs::path& path, const SqliteSettings::ContentCheck& check) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return failed(classify(rc), errorText(raw, rc));
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Closing the last connection would fold the WAL into the file and delete it; a file we
    // end up moving aside must keep its WAL, which may hold the newest saves.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Attempt attempt;
    attempt.statements = std::make_unique<detail::SqliteStatements>();
    Outcome outcome = Outcome::Ok;
    std::string reason = checkIntegrity(db.get(), outcome);
    if (reason.empty()) reason = readExisting(db.get(), attempt.values, outcome);
    if (reason.empty() && check) {
        const Values& values = attempt.values;
        reason = check([&values](std::string_view key) -> std::optional<int32_t> {
            const auto it = values.find(key);
            return it == values.end() ? std::nullopt : std::optional<int32_t>(it->second);
        });
        if (!reason.empty()) outcome = Outcome::Unreadable;
    }
    if (reason.empty()) reason = setUp(db.get(), outcome);
    if (reason.empty()) {
        reason = proveWritable(db.get(), outcome);
        attempt.unwritable = !reason.empty();
    }
    if (reason.empty()) reason = prepareAll(db.get(), *attempt.statements, outcome);
    if (reason.empty()) reason = readRecords(db.get(), attempt.records, outcome);
    if (!reason.empty()) {
        attempt.statements.reset();  // statements go before their connection
        Attempt failure =
            failed(outcome == Outcome::Ok ? Outcome::Failed : outcome, std::move(reason));
        failure.unwritable = attempt.unwritable;
        return failure;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    attempt.db = std::move(db);
    return attempt;
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

struct MovedAside {
    fs::path path;
    std::string error;
};

// Renames the database and its companions to "<name>.broken-<date>-<time>[-<k>]", keeping
// SQLite's suffixes last so the copy opens with its own journal. Nothing is deleted.
MovedAside moveAside(const fs::path& database) {
    const std::string base = database.string() + ".broken-" + timeStamp();
    fs::path target = base;
    std::error_code ec;
    for (int k = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++k) {
        target = base + "-" + std::to_string(k);
    }
    fs::rename(database, target, ec);
    if (ec) return {{}, "cannot rename it to '" + target.string() + "': " + ec.message()};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path companion = database.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, target.string() + suffix, ec);
        if (ec) return {target, "cannot move '" + companion.string() + "': " + ec.message()};
    }
    return {target, {}};
}

SettingsOpenResult openFailure(std::string error, bool lockHeld = false) {
    SettingsOpenResult result;
    result.error = std::move(error);
    result.lockHeld = lockHeld;
    return result;
}

// The database and SQLite's companions must be plain files where they exist: a folder or a
// device in their place makes SQLite fail with a reason that names no file.
std::string notRegularFile(const fs::path& database) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = database.string() + suffix;
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode)) {
            return "'" + file + "' is not a regular file" +
                   (S_ISDIR(info.st_mode) ? " but a folder" : "");
        }
    }
    return {};
}

// A file-size limit (ulimit -f) makes SQLite fail with a bare "disk I/O error": say so.
std::string fileSizeLimitNote() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    return " (the file-size limit is " + std::to_string(limit.rlim_cur) + " bytes)";
}

SettingsOpenResult lockHeldFailure(const fs::path& dataDir) {
    return openFailure("another copy of Selva Slots is already running on the data folder '" +
                           dataDir.string() + "'",
                       true);
}

// The lock on the database file itself; empty when it is not held, with `failure` saying why.
std::unique_ptr<FileLock> lockDatabase(const fs::path& dataDir, const fs::path& path,
                                       SettingsOpenResult& failure) {
    auto lock = std::make_unique<FileLock>(path);
    if (lock->held()) return lock;
    failure = lock->alreadyHeld() ? lockHeldFailure(dataDir)
                                  : openFailure("cannot lock the saved game: " + lock->error());
    return nullptr;
}

}  // namespace

SettingsOpenResult SqliteSettings::open(const fs::path& dataDir, const ContentCheck& check) {
    try {
        auto lock = std::make_unique<FileLock>(dataDir / kLockName);
        if (!lock->held()) {
            if (lock->alreadyHeld()) return lockHeldFailure(dataDir);
            return openFailure("cannot lock the data folder '" + dataDir.string() +
                               "': " + lock->error());
        }

        const fs::path path = dataDir / kDatabaseName;
        if (std::string wrong = notRegularFile(path); !wrong.empty()) {
            return openFailure("cannot open the saved game: " + wrong);
        }
        SettingsOpenResult failure;
        std::unique_ptr<FileLock> databaseLock = lockDatabase(dataDir, path, failure);
        if (!databaseLock) return failure;
        Attempt attempt = openDatabase(path, check);
        std::string recovered;
        if (attempt.outcome == Outcome::Unreadable) {
            const std::string reason = attempt.reason;
            attempt = Attempt{};  // closes the file before it is renamed
            MovedAside moved = moveAside(path);
            databaseLock.reset();  // it locked the file now moved aside
            if (!moved.error.empty()) {
                return openFailure("the saved game '" + path.string() + "' is unreadable (" +
                                   reason + ") and could not be moved aside: " + moved.error);
            }
            recovered = "the saved game '" + path.string() + "' was unreadable (" + reason +
                        "); it was moved to '" + moved.path.string() +
                        "' and a fresh saved game was started";
            databaseLock = lockDatabase(dataDir, path, failure);
            if (!databaseLock) return failure;
            attempt = openDatabase(path, check);
        }
        if (attempt.outcome == Outcome::Failed && !attempt.unwritable) {
            // SQLite fails on a read-only file or folder without saying so (it cannot make its
            // shared-memory file): ask the system.
            for (const fs::path& where : {path, dataDir}) {
                if (::access(where.c_str(), W_OK) != 0 && errno != ENOENT) {
                    attempt.reason = std::strerror(errno);
                    attempt.unwritable = true;
                    break;
                }
            }
        }
        if (attempt.outcome == Outcome::Failed) attempt.reason += fileSizeLimitNote();
        if (attempt.unwritable) {
            return openFailure("the saved game '" + path.string() +
                               "' cannot be written: " + attempt.reason);
        }
        if (attempt.outcome != Outcome::Ok) {
            return openFailure("cannot open the saved game '" + path.string() +
                               "': " + attempt.reason);
        }

        std::unique_ptr<SqliteSettings> settings(
            new SqliteSettings(path, std::move(lock), std::move(databaseLock)));
        settings->db_ = attempt.db.release();
        settings->statements_ = std::move(attempt.statements);
        settings->values_ = std::move(attempt.values);
        settings->records_ = std::move(attempt.records);
        SettingsOpenResult result;
        result.settings = std::move(settings);
        result.recovered = std::move(recovered);
        return result;
    } catch (const std::exception& e) {
        return openFailure("cannot open the saved game in '" + dataDir.string() + "': " + e.what());
    }
}

SqliteSettings::SqliteSettings(fs::path databasePath, std::unique_ptr<FileLock> lock,
                               std::unique_ptr<FileLock> databaseLock)
    : databasePath_(std::move(databasePath)),
      lock_(std::move(lock)),
      databaseLock_(std::move(databaseLock)) {}

SqliteSettings::~SqliteSettings() {
    statements_.reset();
    // Before the locks go: the next copy must find the file closed. Closing our descriptor of
    // the file after SQLite's also keeps SQLite's own locks intact while it runs.
    sqlite3_close_v2(db_);
}

std::optional<int32_t> SqliteSettings::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SqliteSettings::setInt(std::string_view key, int32_t value) {
    const SettingEntry entry{key, value};
    write(std::span(&entry, 1));
}

bool SqliteSettings::setMany(std::span<const SettingEntry> entries) {
    return write(entries);
}

bool SqliteSettings::write(std::span<const SettingEntry> entries) {
    try {
        sqlite3_stmt* upsert = statements_->upsert.get();
        auto stepOnce = [](sqlite3_stmt* stmt) {
            int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            return rc;
        };
        int rc = stepOnce(statements_->begin.get());
        if (rc != SQLITE_DONE) {
            const std::string reason = errorText(db_, rc);
            fail(reason, "cannot save settings to '" + databasePath_.string() + "': " + reason);
            staged_.clear();  // the step they record did not happen
            return false;
        }
        for (const auto& [key, value] : entries) {
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, value);
            rc = stepOnce(upsert);
            sqlite3_clear_bindings(upsert);
            if (rc != SQLITE_DONE) break;
        }
        // The games staged for the recall go in the same transaction as the step they record.
        sqlite3_stmt* record = statements_->upsertRecord.get();
        int64_t newest = 0;
        for (const auto& [game, text] : staged_) {
            if (rc != SQLITE_DONE) break;
            sqlite3_bind_int64(record, 1, game);
            sqlite3_bind_text(record, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            rc = stepOnce(record);
            sqlite3_clear_bindings(record);
            newest = std::max(newest, game);
        }
        if (rc == SQLITE_DONE && newest > kRecordsKept) {
            sqlite3_bind_int64(statements_->trimRecords.get(), 1, newest - kRecordsKept);
            rc = stepOnce(statements_->trimRecords.get());
        }
        if (rc == SQLITE_DONE) rc = stepOnce(statements_->commit.get());
        if (rc != SQLITE_DONE) {
            std::string reason = errorText(db_, rc);
            if (!sqlite3_get_autocommit(db_)) stepOnce(statements_->rollback.get());
            fail(reason, "cannot save settings to '" + databasePath_.string() + "': " + reason +
                             " (nothing of this save was written)");
            staged_.clear();  // the step they record did not happen
            return false;
        }
        for (const auto& [key, value] : entries)
            values_.insert_or_assign(std::string(key), value);
        for (auto& [game, text] : staged_)
            records_.insert_or_assign(game, std::move(text));
        staged_.clear();
        while (records_.size() > std::size_t(kRecordsKept))
            records_.erase(records_.begin());
        lastError_.clear();
        lastReason_.clear();
        return true;
    } catch (const std::exception& e) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_step(statements_->rollback.get());
        sqlite3_reset(statements_->rollback.get());
        fail(e.what(), std::string("cannot save settings: ") + e.what());
        staged_.clear();  // the step they record did not happen
        return false;
    }
}

void SqliteSettings::stageRecord(GameRecord record) {
    staged_.insert_or_assign(record.game, std::move(record.text));
}

std::vector<GameRecord> SqliteSettings::records() const {
    std::vector<GameRecord> out;
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        out.push_back({it->first, it->second});
    return out;
}

void SqliteSettings::setErrorSink(std::function<void(const std::string&)> sink) {
    errorSink_ = std::move(sink);
}

void SqliteSettings::fail(std::string reason, std::string message) {
    lastReason_ = std::move(reason) + fileSizeLimitNote();
    lastError_ = std::move(message) + fileSizeLimitNote();
    if (errorSink_) {
        errorSink_(lastError_);
    } else {
        std::fprintf(stderr, "selva: error: %s\n", lastError_.c_str());
    }
}

}  // namespace selva::platform
