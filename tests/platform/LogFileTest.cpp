// selva.log on disk: a header line per run, and rotation to selva.log.1 once it grows too big.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "tests/support/ScratchDir.h"

namespace selva::platform {
namespace {
namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { log.setEcho(false); }
    static std::vector<std::string> lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    test::ScratchDir scratch{"selva-log"};
    const fs::path dir = scratch.path();
    fs::path file() const { return dir / "selva.log"; }
    Log log;
};

// Only a regular file is a log: a FIFO is refused at once (nothing reads it, so writing
// would wait forever), and a link is not followed to write where it points.
TEST_F(LogFileTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
    const fs::path target = dir / "elsewhere.txt";
    std::ofstream(target) << "kept\n";
    fs::create_symlink(target, file());
    EXPECT_FALSE(log.openFile(file(), "run"));
    EXPECT_EQ(log.openError(), "it is a symbolic link");
    EXPECT_EQ(lines(target), std::vector<std::string>{"kept"});

    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_FALSE(log.openFile(file(), "run"));  // returns: a blocking open would hang here
    EXPECT_EQ(log.openError(), "it is not a regular file");
    log.info("nowhere to go, and no crash");

    fs::remove(file());
    fs::create_directory(file());
    EXPECT_FALSE(log.openFile(file(), "run"));
    EXPECT_FALSE(log.openError().empty());
}

TEST_F(LogFileTest, EachRunStartsWithItsHeaderAfterThePreviousRuns) {
    ASSERT_TRUE(log.openFile(file(), "run one"));
    log.info("spin");
    log.closeFile();
    ASSERT_TRUE(log.openFile(file(), "run two"));
    log.error("oops");
    log.closeFile();
    const auto got = lines(file());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "run one");
    EXPECT_NE(got[1].find("INFO  spin"), std::string::npos);
    EXPECT_EQ(got[2], "run two");
    EXPECT_NE(got[3].find("ERROR oops"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "selva.log.1"));
}

TEST_F(LogFileTest, ABigFileIsKeptAsTheOneBeforeWhenARunStarts) {
    std::ofstream(dir / "selva.log.1") << "the oldest run\n";
    std::ofstream(file()) << std::string(2000, 'x') << "\n";
    log.setRotateBytes(1000);
    ASSERT_TRUE(log.openFile(file(), "new run"));
    log.info("hello");
    log.closeFile();
    EXPECT_EQ(lines(file()).front(), "new run");
    EXPECT_EQ(lines(file()).size(), 2u);
    EXPECT_EQ(lines(dir / "selva.log.1"), std::vector<std::string>{std::string(2000, 'x')});
}

TEST_F(LogFileTest, ALongRunRotatesAsItWritesAndNeverGrowsPastTheLimit) {
    log.setRotateBytes(1000);
    ASSERT_TRUE(log.openFile(file(), "header"));
    for (int i = 0; i < 200; ++i)
        log.info("line " + std::to_string(i));
    log.closeFile();
    EXPECT_LT(fs::file_size(file()), 1000u);
    EXPECT_LT(fs::file_size(dir / "selva.log.1"), 1100u);
    const auto last = lines(file());
    ASSERT_FALSE(last.empty());
    EXPECT_NE(last.back().find("line 199"), std::string::npos);
    const auto before = lines(dir / "selva.log.1");
    ASSERT_FALSE(before.empty());
    // The two files together end with the newest lines, without a gap between them.
    const std::string lastOfOld = before.back().substr(before.back().rfind(' ') + 1);
    const std::string firstOfNew = last.front().substr(last.front().rfind(' ') + 1);
    EXPECT_EQ(std::stoi(firstOfNew), std::stoi(lastOfOld) + 1);
}

}  // namespace
}  // namespace selva::platform
