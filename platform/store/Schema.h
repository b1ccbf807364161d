#pragma once
// The saved game's database, table by table: the statements that create it. They are the one
// description of the file: the store creates its tables from them, and a file that holds
// anything else (a trigger or a view can undo or rewrite the game's writes behind its back)
// is not the game's. A table added here is created and accepted alike.

#include <array>
#include <string>
#include <string_view>

namespace selva::platform::schema {

inline constexpr const char* kSettings =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) STRICT, WITHOUT ROWID";
// The recall of the last games played.
inline constexpr const char* kHistory =
    "CREATE TABLE IF NOT EXISTS history("
    "game INTEGER PRIMARY KEY NOT NULL, record TEXT NOT NULL) STRICT";
// The player's preferences, kept by their own store in the same file.
inline constexpr const char* kPreferences =
    "CREATE TABLE IF NOT EXISTS preferences("
    "name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) STRICT, WITHOUT ROWID";

inline constexpr std::array<const char*, 3> kTables = {kSettings, kHistory, kPreferences};

// What SQLite keeps of a creating statement in its schema: the text without "IF NOT EXISTS".
inline std::string storedForm(std::string_view statement) {
    constexpr std::string_view kClause = "IF NOT EXISTS ";
    std::string text(statement);
    if (const std::size_t at = text.find(kClause); at != std::string::npos)
        text.erase(at, kClause.size());
    return text;
}

}  // namespace selva::platform::schema
