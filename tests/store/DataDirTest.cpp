/*
 * Checks how the data folder is picked and then made on disk. The choice is tested as a plain
 * function of its three inputs, so the process environment is neither read nor changed. Making the
 * folder is tested against real directories under a temporary root, where a refusal must also
 * carry an error naming the path at fault.
 */
#include "platform/store/DataDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"

namespace selva::platform {
namespace {

namespace fs = std::filesystem;

struct ChoiceCase {
    const char* name;
    // No value falls through to xdg and then home, but an empty path counts as given: with xdg
    // "/x" and home "/h" it is still an error.
    std::optional<fs::path> explicitDir;
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: an error
};

TEST(DataDir, ChoosesByPrecedence) {
    const ChoiceCase cases[] = {
        {"explicit wins", fs::path("saves/here"), "/x", "/h", "saves/here"},
        {"xdg", std::nullopt, "/x/data", "/h", "/x/data/selva"},
        {"home when xdg unset", std::nullopt, nullptr, "/h", "/h/.local/share/selva"},
        {"home when xdg empty", std::nullopt, "", "/h", "/h/.local/share/selva"},
        {"relative xdg ignored", std::nullopt, "rel/data", "/h", "/h/.local/share/selva"},
        {"nothing set", std::nullopt, nullptr, nullptr, nullptr},
        {"empty home", std::nullopt, nullptr, "", nullptr},
        {"empty explicit", fs::path(), "/x", "/h", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirResult r = chooseDataDir(c.explicitDir, c.xdg, c.home);
        if (c.expected) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.path, fs::path(c.expected));
        } else {
            EXPECT_FALSE(r.ok());
            EXPECT_FALSE(r.error.empty());
        }
    }
}

// Only what lies below a folder that exists is made: a HOME or a data home that does not
// exist is named, never created; a folder given by name is made in a parent that exists.
TEST(DataDir, PrepareCreatesOnlyBelowAFolderThatExists) {
    testing::TempDir tmp;
    const fs::path home = tmp.path() / "home";
    fs::create_directory(home);
    const fs::path gone = tmp.path() / "gone";
    const struct {
        const char* name;
        // An empty base means the folder's own parent must exist: "saves" is made directly under
        // the temporary root, while "gone/deeper/saves" is refused over "gone/deeper".
        fs::path dir, base;
        bool ok;
        fs::path missing;  // the folder the error names
    } cases[] = {
        {"below an existing home", home / ".local" / "share" / "selva", home, true, {}},
        {"again, existing", home / ".local" / "share" / "selva", home, true, {}},
        {"a home that does not exist", gone / ".local" / "share" / "selva", gone, false, gone},
        {"a data home that does not exist", gone / "selva", gone, false, gone},
        {"a named folder in an existing parent", tmp.path() / "saves", {}, true, {}},
        {"a named folder whose parent is missing",
         gone / "deeper" / "saves",
         {},
         false,
         gone / "deeper"},
    };
    // The rows share one tree and run in order; the second finds the folder the first one made, so
    // moving it up would lose the repeat case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataDirResult r = prepareDataDir(c.dir, c.base);
        EXPECT_EQ(r.ok(), c.ok) << r.error;
        EXPECT_EQ(fs::is_directory(c.dir), c.ok);
        if (!c.ok) {
            // The closing quote pins where the path ends: an error naming "gone/selva" would not
            // match "gone' does not exist".
            const std::string named = c.missing.string() + "' does not exist";
            EXPECT_NE(r.error.find(named), std::string::npos) << r.error;
        }
    }
    EXPECT_FALSE(fs::exists(gone)) << "nothing was made where the base is missing";
}

TEST(DataDir, PrepareRefusesAFileInTheWay) {
    testing::TempDir tmp;
    const fs::path file = tmp.path() / "selva";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // call.
    std::ofstream(file) << "not a folder";
    DataDirResult r = prepareDataDir(file);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
    DataDirResult below = prepareDataDir(file / "inner");
    EXPECT_FALSE(below.ok());
}

}  // namespace
}  // namespace selva::platform
