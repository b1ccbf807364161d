#include "platform/store/DataDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"

namespace selva::platform {
namespace {

namespace fs = std::filesystem;

struct ChoiceCase {
    const char* name;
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

TEST(DataDir, PrepareCreatesMissingParentsAndAcceptsExisting) {
    testing::TempDir tmp;
    const fs::path dir = tmp.path() / "a" / "b" / "selva";
    DataDirResult first = prepareDataDir(dir);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(prepareDataDir(dir).ok());
}

TEST(DataDir, PrepareRefusesAFileInTheWay) {
    testing::TempDir tmp;
    const fs::path file = tmp.path() / "selva";
    std::ofstream(file) << "not a folder";
    DataDirResult r = prepareDataDir(file);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
    DataDirResult below = prepareDataDir(file / "inner");
    EXPECT_FALSE(below.ok());
}

}  // namespace
}  // namespace selva::platform
