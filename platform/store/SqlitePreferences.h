#pragma once
// The player's preferences on disk: the table "preferences" (name, value as text) in the saved
// game's database, beside the engine's keys but apart from them. Open it after the saved game
// (SqliteSettings), which holds the folder's lock and has checked the file.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Preferences.h"

struct sqlite3;

namespace selva::platform {

class SqlitePreferences final : public PreferenceStore {
public:
    // Nullptr with the reason in `error` when the database cannot be opened.
    static std::unique_ptr<SqlitePreferences> open(const std::filesystem::path& database,
                                                   std::string& error);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    PreferenceValues load() const override;
    // One transaction: all the values or none of them.
    bool save(const PreferenceValues& values) override;
    // Where failures are reported; standard error until set.
    void setErrorSink(std::function<void(const std::string&)> sink) {
        errorSink_ = std::move(sink);
    }

private:
    explicit SqlitePreferences(sqlite3* db) : db_(db) {}
    void fail(const std::string& what) const;
    sqlite3* db_;
    std::function<void(const std::string&)> errorSink_;
};

}  // namespace selva::platform
