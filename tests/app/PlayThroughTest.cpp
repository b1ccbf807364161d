// Every bonus game and both awards played through the game's binary with a script, as a tester
// would: a forced spin, the taps the screen wants, its close, and the table's next spin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SqliteSettings.h"
#include "tests/support/RunCommand.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

struct Play {
    std::string kind;                 // what the script forces
    std::vector<std::string> middle;  // the taps the screen wants, timed
    double nextSpin;                  // the table's next spin, once the screen has closed
    bool betTwo = false;              // a jackpot needs bet 2
    bool fiveCovered = false;         // the forced sena ball then covers the sixth number
};

std::string scriptFor(const Play& p) {
    std::ostringstream s;
    s << "0.3 click PlayButton\n";
    if (p.betTwo) s << "0.8 click BetObjects/BetChangeButton\n";
    s << "1.0 force " << p.kind << "\n1.1 click BetObjects/SpinButton\n";
    for (const std::string& line : p.middle)
        s << line << "\n";
    s << p.nextSpin << " click BetObjects/SpinButton\n" << p.nextSpin + 3 << " quit\n";
    return s.str();
}

// The taps of bonus 1: every sun in turn, the row of six above the row of six.
std::vector<std::string> everySun() {
    std::vector<std::string> taps;
    for (int k = 0; k < 12; ++k)
        taps.push_back(std::to_string(3.5 + 0.7 * k) + " tap " +
                       std::to_string(125 + 110 * (k % 6)) + " " + (k < 6 ? "165" : "289"));
    return taps;
}

// A press on the screen's title: it closes a finished game, and lands on no control of the table.
std::string closing(double at) {
    return std::to_string(at) + " tap 400 60";
}

class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("selva-play-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Plays the script on a data folder of its own; the log's lines, without their time stamps.
    std::vector<std::string> play(const Play& p, int seed) {
        const fs::path data = dir / (p.kind + "-" + std::to_string(seed));
        fs::create_directories(data);
        if (p.fiveCovered) {
            auto store = platform::SqliteSettings::open(data);
            const std::vector<platform::SettingEntry> saved = {{"PFLAGS", 1}, {"SENAMASK", 0x1f}};
            EXPECT_TRUE(store.ok() && store.settings->write(saved));
        }
        std::ofstream(data / "run.txt") << scriptFor(p);
        const test::CommandResult run = test::runCommand(
            std::string(SELVA_GAME_PATH) + " --headless --no-ads --size 320x180 --seed " +
            std::to_string(seed) + " --data-dir " + data.string() + " --script " +
            (data / "run.txt").string());
        EXPECT_EQ(run.status, 0) << p.kind << ": " << run.out;
        std::vector<std::string> lines;
        std::ifstream log(data / "selva.log");
        // "date time LEVEL text": errors keep their level, to be found.
        for (std::string line; std::getline(log, line);) {
            const auto info = line.find(" INFO  ");
            lines.push_back(info == std::string::npos ? line : line.substr(info + 7));
        }
        return lines;
    }

    fs::path dir;
};

// The index of the first line that starts with `start` at or after `from`; lines.size() if none.
std::size_t find(const std::vector<std::string>& lines, const std::string& start,
                 std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return i;
    return lines.size();
}

// What a played-through run must show: the forcing taken, the forced spin's outcome, the table
// released ("Paying Bonus Amount" after it) and a second spin, and no error on the way.
void expectPlayedThrough(const std::vector<std::string>& log, const Play& p,
                         const std::string& outcome) {
    SCOPED_TRACE(p.kind);
    const std::string forced =
        "script line " + std::string(p.betTwo ? "3" : "2") + ": force " + p.kind;
    EXPECT_LT(find(log, forced + ": set for the next spin"), log.size());
    const std::size_t first = find(log, "HANDS 1 ");
    ASSERT_LT(first + 1, log.size());
    const std::size_t prize = find(log, "PRIZE: ", first);
    ASSERT_LT(prize, log.size());
    EXPECT_NE((log[first + 1] + " | " + log[prize]).find(outcome), std::string::npos)
        << log[first + 1] << " | " << log[prize];
    const std::size_t released = find(log, "Paying Bonus Amount", prize);
    EXPECT_LT(released, log.size()) << "the screen never released the table";
    EXPECT_LT(find(log, "HANDS 2 ", released), log.size()) << "the table did not spin again";
    for (const std::string& line : log)
        EXPECT_EQ(line.find(" ERROR "), std::string::npos) << line;
}

TEST_F(PlayThrough, EveryBonusAndBothAwardsFromAForcedSpinToTheNextSpin) {
    const std::vector<std::pair<Play, std::string>> games = {
        {{"BONUS1", everySun(), 20}, "STATE: 1 "},
        {{"BONUS2", {"5 tap 130 261", "12 tap 400 261", closing(18), closing(22)}, 28},
         "STATE: 2 "},
        {{"BONUS4", {closing(20), closing(22)}, 28}, "STATE: 4 "},
        {{"BONUS5", {closing(8), closing(10)}, 15}, "STATE: 5 "},
        {{"BONUS6", {"4.5 tap 400 152", closing(9), closing(11)}, 16}, "STATE: 6 "},
        {{"SENA", {}, 10, false, true}, " SENA 20000 "},
    };
    for (const auto& [game, outcome] : games)
        expectPlayedThrough(play(game, 1), game, outcome);
}

// A forced jackpot is searched for within the engine's draw limit, so it lands on about one
// spin in three: the seeds are tried in turn until one lands. Its nines mostly start the dice
// too, which the taps play after the award.
TEST_F(PlayThrough, AForcedJackpotIsCountedAndTheTableSpinsAgain) {
    const Play jackpot{"JACKPOT", {"9 tap 400 152", closing(13), closing(15)}, 20, true};
    for (int seed = 1; seed <= 20; ++seed) {
        const std::vector<std::string> log = play(jackpot, seed);
        const std::size_t prize = find(log, "PRIZE: ");
        if (prize == log.size() || log[prize].find(" JACK 0 ") != std::string::npos) continue;
        expectPlayedThrough(log, jackpot, " JACK ");
        const std::string paid = log[prize].substr(log[prize].find(" JACK ") + 6);
        const std::size_t awards = find(log, "Playing Bonuses", prize);
        ASSERT_LT(awards + 3, log.size());
        EXPECT_EQ(log[awards + 1], paid.substr(0, paid.find(' ')))
            << "the prize, first of the jackpot's lines";
        return;
    }
    FAIL() << "no seed from 1 to 20 landed the forced jackpot";
}

}  // namespace
}  // namespace selva::app
