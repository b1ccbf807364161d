// The outside settings: the game's own file, overridden key by key by the player's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/GameConfigFiles.h"
#include "tests/support/ScratchDir.h"

namespace selva::core {
namespace {
namespace fs = std::filesystem;

// Small JSON files written to a scratch folder are passed to loadGameConfig in order, and the
// merged config is checked along with what the loader reports. Later files win key by key.
// Problems come back in two ways: errors collects bad content that was skipped, while unreadable
// names a file that could not be read. The last test checks where playerConfigFile looks, which
// depends on the process environment.
class GameConfigTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    selva::test::ScratchDir scratch{"selva-config"};
    // Members are initialised in declaration order, so scratch must stay above dir.
    const fs::path dir = scratch.path();
};

TEST_F(GameConfigTest, PlayerFileOverridesKeyByKey) {
    const fs::path game =
        write("game.json", R"({"bannerAdUnit": "pub/banner", "interstitialAdUnit": "pub/inter",
        "moreGamesUrl": "https://a.example/more", "followUsUrl": "https://a.example/follow"})");
    const fs::path player = write("player.json", R"({"followUsUrl": "https://b.example/me"})");
    // The missing third file is passed over without an error.
    const ConfigLoad load = loadGameConfig({game, player, dir / "missing.json"});
    EXPECT_TRUE(load.errors.empty());
    EXPECT_EQ(load.config.bannerAdUnit, "pub/banner");
    EXPECT_EQ(load.config.interstitialAdUnit, "pub/inter");
    // Neither file sets this key, so the built-in default remains.
    EXPECT_EQ(load.config.rewardedPlacement, "rewardedVideo");
    EXPECT_EQ(load.config.moreGamesUrl, "https://a.example/more");
    EXPECT_EQ(load.config.followUsUrl, "https://b.example/me");
}

TEST_F(GameConfigTest, BrokenFilesAndWrongValuesAreReportedAndSkipped) {
    const fs::path game =
        write("game.json", R"({"bannerAdUnit": "pub/banner", "moreGamesUrl": 12})");
    const fs::path broken = write("broken.json", "{ not json");
    const ConfigLoad load = loadGameConfig({game, broken});
    ASSERT_EQ(load.errors.size(), 2u);
    // One wrong value costs only its own key: bannerAdUnit from the same file is still taken, and
    // moreGamesUrl stays empty.
    EXPECT_NE(load.errors[0].find("\"moreGamesUrl\" must be a text"), std::string::npos);
    EXPECT_NE(load.errors[1].find("broken.json: not a JSON object"), std::string::npos);
    EXPECT_EQ(load.config.bannerAdUnit, "pub/banner");
    EXPECT_EQ(load.config.moreGamesUrl, "");
}

// A config that is no regular file is neither read (a FIFO would hang the start) nor skipped.
TEST_F(GameConfigTest, AFileThatCannotBeReadStopsTheReadingWithItsName) {
    const fs::path game = write("game.json", R"({"bannerAdUnit": "pub/banner"})");
    const fs::path fifo = dir / "fifo.json";
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder.json");
    const struct {
        fs::path file;
        std::string reason;
    } cases[] = {
        {dir / "folder.json", "not a regular file but a folder"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {write("huge.json", std::string(2 * 1024 * 1024, ' ')), "larger than 1048576 bytes"},
    };
    // huge.json holds 2097152 bytes, twice the limit, and /dev/zero would never reach an end.
    for (const auto& c : cases) {
        const ConfigLoad load = loadGameConfig({game, c.file});
        EXPECT_EQ(load.unreadable, c.file.string() + ": " + c.reason);
    }
    EXPECT_EQ(loadGameConfig({game, dir / "missing.json"}).unreadable, "");
}

TEST_F(GameConfigTest, ThePlayersFileFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv; afterwards saved only
    // tells whether the variable was set.
    const std::string restore = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(playerConfigFile(), fs::path("/xdg/config/selva/config.json"));
    ::setenv("XDG_CONFIG_HOME", "relative/not/allowed", 1);
    // A relative value is ignored in favour of .config/selva. Only parts of the path are checked,
    // as the rest depends on the user's home.
    EXPECT_EQ(playerConfigFile().filename(), "config.json");
    EXPECT_NE(playerConfigFile().string().find(".config/selva"), std::string::npos);
    // The environment is shared by the whole process, so later tests would see the change. The
    // checks above are EXPECTs, so a failed one still reaches this restore.
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace selva::core
