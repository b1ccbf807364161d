// Where the game finds its assets: $SELVA_ASSETS, the build tree, the install prefix, the
// working folder; and what it tells the player when none of them holds the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Assets.h"
#include "platform/Pictures.h"
#include "platform/SvgCheck.h"
#include "shell/PrizePictures.h"
#include "table/ReelPictures.h"
#include "table/TablePictures.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

// Every test gets its own scratch tree with an empty prefix/bin, passed as the program's folder,
// and an empty cwd, passed as the working folder. No asset folder exists until a test makes one,
// so a search finds only what that test put there.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "prefix" / "bin");
        fs::create_directories(root / "cwd");
    }
    void makeAssets(const fs::path& folder) {
        // A folder counts as holding the game once scenes/Splash.json is in it; the bare "{}" is
        // enough for the search.
        fs::create_directories(folder / "scenes");
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // any search runs.
        std::ofstream(folder / "scenes" / "Splash.json") << "{}";
    }
    fs::path bin() const { return root / "prefix" / "bin"; }
    // Must stay declared before `root`, which is initialised from its path; members are built in
    // declaration order.
    selva::test::ScratchDir scratch{"selva-assets"};
    const fs::path root = scratch.path();
};

TEST_F(AssetsTest, TheFirstFolderHoldingTheGameWins) {
    const fs::path beside = bin() / "assets", share = root / "prefix" / "share" / "selva",
                   cwd = root / "cwd" / "assets";
    struct Case {
        const char* what;
        std::vector<fs::path> present;
        std::optional<fs::path> expected;
    };
    // Each row drops the front candidate of the row above, so the next in order has to win: three
    // present gives `beside`, two gives `share`, one gives `cwd`, none gives nothing.
    const Case cases[] = {
        {"build tree before the prefix", {beside, share, cwd}, beside},
        {"installed under the prefix", {share, cwd}, share},
        {"only the working folder", {cwd}, cwd},
        {"nowhere", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row made; removing a folder that does not exist is no error.
        fs::remove_all(beside), fs::remove_all(share), fs::remove_all(cwd);
        for (const fs::path& p : c.present)
            makeAssets(p);
        const AssetSearch search = findAssets(nullptr, bin(), root / "cwd");
        EXPECT_EQ(search.found, c.expected);
        // All three places are listed in search order even when the first one already holds the
        // game, as in the first row.
        EXPECT_EQ(search.tried, (std::vector<fs::path>{beside, share, cwd}));
    }
}

TEST_F(AssetsTest, SelvaAssetsIsTheOnlyPlaceTriedWhenSet) {
    // A good build tree is in place, so the failed search below shows that a set variable rules
    // out the fallbacks.
    makeAssets(bin() / "assets");
    const fs::path chosen = root / "mine";
    EXPECT_FALSE(findAssets(chosen.c_str(), bin(), root / "cwd").found)
        << "a wrong SELVA_ASSETS must not be ignored";
    makeAssets(chosen);
    EXPECT_EQ(findAssets(chosen.c_str(), bin(), root / "cwd").found, chosen);
    EXPECT_EQ(findAssets("", bin(), root / "cwd").found, bin() / "assets")
        << "an empty variable counts as unset";
}

TEST_F(AssetsTest, AFolderWithoutTheFirstScreenDoesNotCount) {
    // The scenes folder is there but Splash.json is not.
    fs::create_directories(bin() / "assets" / "scenes");
    EXPECT_FALSE(findAssets(nullptr, bin(), root / "cwd").found);
}

TEST_F(AssetsTest, TheMessageNamesEveryFolderTriedAndTheVariable) {
    const AssetSearch search = findAssets(nullptr, bin(), root / "cwd");
    const std::string message = missingAssetsMessage(search);
    for (const fs::path& p : search.tried)
        EXPECT_NE(message.find(p.string()), std::string::npos) << p;
    EXPECT_NE(message.find("SELVA_ASSETS"), std::string::npos);
}

// The pictures made by code are drawn through the same check as the files: each must pass it,
// or the screen would lose it (the files are checked with the platform's own tests).
TEST(GamePictures, EveryPictureMadeByCodeKeepsToTheCheckedForm) {
    platform::PictureCatalogue pictures;
    pictures.setFolder(fs::path(SELVA_ASSETS_DIR) / "pictures");
    table::registerTablePictures(pictures);
    table::registerReelPictures(pictures);
    shell::registerPrizePictures(pictures);
    const std::vector<std::string> names = pictures.registeredNames();
    // Keeps the loop below from passing on an empty or badly shortened list.
    EXPECT_GT(names.size(), 200u);
    EXPECT_TRUE(pictures.has("sym_0_blur")) << "the reels' blurred symbols are made from the files";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_TRUE(platform::checkSvg(*pictures.svg(name), &why)) << why;
    }
}

}  // namespace
}  // namespace selva::app
