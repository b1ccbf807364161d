/*
 * Keeps preferences as name and value text in one SQLite table, over a connection this object owns
 * from opening to destruction. Loading gathers the rows into a map, and saving upserts a map
 * inside one transaction. Both report SQLite's message through the same failure path, which reads
 * it from the connection and so must run before another call replaces it.
 */
#include "platform/store/SqlitePreferences.h"
#include "platform/store/Schema.h"

#include <sqlite3.h>

#include <cstdio>

namespace selva::platform {

namespace {
constexpr int kBusyTimeoutMs = 2000;

// Finalizes the statement at scope exit, early returns included. A failed prepare leaves stmt
// null, which callers test before stepping.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};
}  // namespace

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const std::filesystem::path& database,
                                                           std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = sqlite3_exec(db, schema::kPreferences, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // The message is read before the close, because a failed open can still hand back a
        // connection that holds it and needs closing.
        error = "cannot open the preferences in " + database.string() + ": " +
                (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(db));
}

SqlitePreferences::~SqlitePreferences() {
    sqlite3_close(db_);
}

void SqlitePreferences::fail(const std::string& what) const {
    const std::string line = what + ": " + sqlite3_errmsg(db_);
    if (errorSink_)
        errorSink_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

PreferenceValues SqlitePreferences::load() const {
    PreferenceValues values;
    Statement select(db_, "SELECT name, value FROM preferences");
    if (!select.stmt) {
        fail("cannot read the preferences");
        return values;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1));
        // If stepping fails later, the rows gathered so far are still returned and the failure is
        // reported.
        if (name && value) values[name] = value;
    }
    if (rc != SQLITE_DONE) fail("cannot read the preferences");
    return values;
}

bool SqlitePreferences::save(const PreferenceValues& values) {
    // IMMEDIATE takes the write lock up front, so a busy database is met here, before any row is
    // written.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("cannot store the preferences");
        return false;
    }
    bool ok = true;
    {
        Statement upsert(db_,
                         "INSERT INTO preferences(name, value) VALUES(?1, ?2) "
                         "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
        ok = upsert.stmt != nullptr;
        // Names in the table but absent from the map keep their stored values, since nothing is
        // deleted.
        for (auto it = values.begin(); ok && it != values.end(); ++it) {
            sqlite3_bind_text(upsert.stmt, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert.stmt, 2, it->second.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(upsert.stmt) == SQLITE_DONE;
            // The statement must be reset before the next pair can be bound to it.
            sqlite3_reset(upsert.stmt);
        }
    }
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        // Reported before the rollback, which would overwrite the connection's error message.
        fail("cannot store the preferences");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

}  // namespace selva::platform
