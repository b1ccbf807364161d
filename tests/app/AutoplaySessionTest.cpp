// Autoplay played through the game's binary: a seeded session that autoplays ten spins leaves
// the same spin trace and the same saved game as the same seed with the ten spins pressed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

struct Session {
    std::vector<std::string> trace;  // the spin trace, without time stamps
    // "KEY=VALUE" of the saved game, in key order; PLASTDAILY is left out, being the wall clock
    // at the first start, which two runs never share.
    std::vector<std::string> saved;
    std::string autoplayEnd;  // how autoplay stopped, if it ran
};

bool isTraceLine(const std::string& text) {
    for (const char* start : {"HANDS ", "STATE: ", "PRIZE: ", "Icon Mask ", "( ", "BET", "BONUS"})
        if (text.rfind(start, 0) == 0) return true;
    return text.find("zzzz") != std::string::npos;
}

Session run(const fs::path& data, const std::string& script, int seed) {
    fs::create_directories(data);
    std::ofstream(data / "run.txt") << script;
    const test::CommandResult result = test::runCommand(
        std::string(SELVA_GAME_PATH) + " --headless --size 320x180 --no-ads --seed " +
        std::to_string(seed) + " --data-dir " + data.string() + " --script " +
        (data / "run.txt").string());
    EXPECT_EQ(result.status, 0) << result.out;
    Session s;
    std::ifstream log(data / "selva.log");
    for (std::string line; std::getline(log, line);) {
        const auto info = line.find(" INFO  ");
        if (info == std::string::npos) continue;
        const std::string text = line.substr(info + 7);
        if (isTraceLine(text)) s.trace.push_back(text);
        if (text.rfind("Autoplay stops: ", 0) == 0) s.autoplayEnd = text.substr(16);
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((data / "selva.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(
                  db, "SELECT key, value FROM settings WHERE key <> 'PLASTDAILY' ORDER BY key", -1,
                  &stmt, nullptr),
              SQLITE_OK);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        s.saved.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) +
                          "=" + std::to_string(sqlite3_column_int64(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return s;
}

TEST(AutoplaySession, TenAutoplayedSpinsTraceAndSaveAsTenPressedOnes) {
    test::ScratchDir dir{"selva-autoplay"};
    const std::string autoplayed =
        "0.3 click PlayButton\n1.0 click AutoButton\n1.3 click Count10\n70 quit\n";
    std::ostringstream pressed;
    pressed << "0.3 click PlayButton\n";
    for (int k = 0; k < 10; ++k)
        pressed << 1.3 + 6 * k << " click BetObjects/SpinButton\n";
    pressed << "70 quit\n";
    for (const int seed : {1, 2}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Session a = run(dir.path() / ("auto-" + std::to_string(seed)), autoplayed, seed);
        const Session b =
            run(dir.path() / ("pressed-" + std::to_string(seed)), pressed.str(), seed);
        EXPECT_EQ(a.autoplayEnd, "finished") << "these seeds play ten spins without a bonus";
        int hands = 0;
        for (const std::string& line : a.trace)
            hands += line.rfind("HANDS ", 0) == 0;
        EXPECT_EQ(hands, 10);
        EXPECT_EQ(a.trace, b.trace);
        ASSERT_FALSE(a.saved.empty());
        EXPECT_EQ(a.saved, b.saved);
    }
}

}  // namespace
}  // namespace selva::app
