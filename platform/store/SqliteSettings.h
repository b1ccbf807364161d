#pragma once
// The saved game on disk: stored settings in a SQLite database "selva.db" in the data folder.
//
// Every write is one transaction, committed before the call returns, so a crash or a kill at any
// moment leaves the previous or the new values, never a mix. Reads come from memory. One copy of
// the game per data folder: the store holds an exclusive lock on the database file itself (and
// on "selva.lock", which guards the moment a damaged file is moved aside) while it lives, so
// removing a file cannot let a second copy in. Beside the settings the file keeps the recall of
// the last games played ("history"), written in the transactions of the saves they go with.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace selva::platform {

class FileLock;
class SqliteSettings;
namespace detail {
struct SqliteStatements;  // the prepared statements, kept for the store's life
}

struct SettingsOpenResult {
    std::unique_ptr<SqliteSettings> settings;  // null when the store could not be opened
    std::string error;      // why not; the game prints it and exits with status 1
    bool lockHeld = false;  // the error is "another copy is running on this folder"
    // Set when an unreadable data file was moved aside and a fresh one started; log it at error
    // level. The store is usable.
    std::string recovered;
    bool ok() const { return settings != nullptr; }
};

class SqliteSettings final : public Settings {
public:
    static constexpr const char* kDatabaseName = "selva.db";
    static constexpr const char* kLockName = "selva.lock";

    // Looks a stored value up by key, for the content check below.
    using Lookup = std::function<std::optional<int32_t>(std::string_view)>;
    // Why the values found in an existing file are not a usable saved game; empty when they
    // are. A file it rejects is moved aside like an unreadable one.
    using ContentCheck = std::function<std::string(const Lookup&)>;

    // Opens or creates the store in an existing folder (see resolveDataDir) and proves that it
    // can be written by committing a write. Never throws.
    static SettingsOpenResult open(const std::filesystem::path& dataDir,
                                   const ContentCheck& check = {});

    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    std::optional<int32_t> get(std::string_view key) const override;
    // A failed write is logged through the error sink and kept in lastError(); memory keeps the
    // values that are on disk.
    void setInt(std::string_view key, int32_t value) override;
    bool setMany(std::span<const SettingEntry> entries) override;
    std::string lastWriteError() const override { return lastReason_; }
    void stageRecord(GameRecord record) override;
    std::vector<GameRecord> records() const override;

    // The same as setMany, with the outcome: true when every entry was committed.
    bool write(std::span<const SettingEntry> entries);
    // Empty after a successful write; the reason after a failed one.
    const std::string& lastError() const { return lastError_; }
    // Where failures are reported; standard error until set (the game routes it to its log).
    void setErrorSink(std::function<void(const std::string&)> sink);

    const std::filesystem::path& databasePath() const { return databasePath_; }

private:
    SqliteSettings(std::filesystem::path databasePath, std::unique_ptr<FileLock> lock,
                   std::unique_ptr<FileLock> databaseLock);

    void fail(std::string reason, std::string message);

    std::filesystem::path databasePath_;
    std::unique_ptr<FileLock> lock_;
    std::unique_ptr<FileLock> databaseLock_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<detail::SqliteStatements> statements_;
    std::map<std::string, int32_t, std::less<>> values_;
    std::map<int64_t, std::string> records_;  // what the file holds, the newest kRecordsKept
    std::map<int64_t, std::string> staged_;   // for the next write
    std::string lastError_;
    std::string lastReason_;
    std::function<void(const std::string&)> errorSink_;
};

}  // namespace selva::platform
