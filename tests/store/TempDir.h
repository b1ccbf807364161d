#pragma once
// What the store's tests share: a fresh folder per test, removed afterwards, so tests can run in
// parallel, and an integrity check of a database file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "tests/support/ScratchDir.h"
#include "tests/support/TinyDisk.h"

namespace selva::platform::testing {

using selva::test::TinyDisk;

// The store's tests' scratch folder.
class TempDir : public selva::test::ScratchDir {
public:
    TempDir() : ScratchDir("selva-store") {}
};

// PRAGMA integrity_check through a connection of our own, not the store's.
inline std::string integrityOf(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    // Read-write, as the game opens it: a read-only connection cannot rebuild the index of a
    // write-ahead log left by a killed writer and fails with "attempt to write a readonly
    // database".
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

}  // namespace selva::platform::testing
