// The player's preferences in the saved game's database: a table of their own, kept across
// runs, never mixed with the engine's keys.
#include <gtest/gtest.h>

#include "platform/store/SqlitePreferences.h"
#include "platform/store/SqliteSettings.h"
#include "tests/store/TempDir.h"

namespace selva::platform {
namespace {

// Opens the settings store and the preferences store on one database file and checks that neither
// sees the other's values. The first test writes through both while both are open, closes them at
// the end of a block and reads everything back through new objects. The second asks for a database
// in a folder that was never made and looks at the error text.
TEST(SqlitePreferences, KeptAcrossRunsBesideTheSavedGameAndApartFromIt) {
    testing::TempDir dir;
    const PreferenceValues chosen{
        {"music", "0"}, {"volume", "40"}, {"language", "pt"}, {"window", "0 10 20 800 450"}};
    {
        SettingsOpenResult game = SqliteSettings::open(dir.path());
        ASSERT_TRUE(game.ok()) << game.error;
        game.settings->setInt("PCREDIT", 1234);
        std::string error;
        auto preferences = SqlitePreferences::open(game.settings->databasePath(), error);
        ASSERT_TRUE(preferences) << error;
        // The settings store has already made the file by now; preferences not yet saved load as
        // no values, not as a failure.
        EXPECT_TRUE(preferences->load().empty());
        ASSERT_TRUE(preferences->save(chosen));
        ASSERT_TRUE(preferences->save({{"volume", "55"}}));  // one value changes, the rest stay
        game.settings->setInt("PCREDIT", 999);
    }
    SettingsOpenResult game = SqliteSettings::open(dir.path());
    ASSERT_TRUE(game.ok()) << game.error;
    EXPECT_EQ(game.settings->get("PCREDIT"), 999);
    EXPECT_EQ(game.settings->get("music"), std::nullopt)
        << "a preference leaked into the engine's keys";
    EXPECT_EQ(game.settings->get("volume"), std::nullopt);
    std::string error;
    auto preferences = SqlitePreferences::open(game.settings->databasePath(), error);
    ASSERT_TRUE(preferences) << error;
    // The first save wrote volume 40 and the second 55, so only that entry differs from chosen.
    PreferenceValues expected = chosen;
    expected["volume"] = "55";
    EXPECT_EQ(preferences->load(), expected);
    EXPECT_EQ(testing::integrityOf(game.settings->databasePath()), "ok");
}

TEST(SqlitePreferences, ADatabaseThatCannotBeOpenedSaysWhere) {
    testing::TempDir dir;
    std::string error;
    EXPECT_EQ(SqlitePreferences::open(dir.path() / "missing" / "selva.db", error), nullptr);
    EXPECT_NE(error.find("missing/selva.db"), std::string::npos) << error;
}

}  // namespace
}  // namespace selva::platform
