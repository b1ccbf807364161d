// Every bonus game and both awards played through the game's binary with a script, as a tester
// would: a forced spin, the taps the screen wants, its close, and the table's next spin; and
// every bonus in turn in one session, its screens played by their objects' names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/SqliteSettings.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchDir.h"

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
    // Runs the game headless on the data folder `data` with `script` and `options`.
    test::CommandResult runGame(const fs::path& data, const std::string& script,
                                const std::string& options) {
        fs::create_directories(data);
        std::ofstream(data / "run.txt") << script;
        return test::runCommand(std::string(SELVA_GAME_PATH) + " --headless --size 320x180 " +
                                options + " --data-dir " + data.string() + " --script " +
                                (data / "run.txt").string());
    }

    // Plays the script on a data folder of its own; the log's lines, without their time stamps.
    std::vector<std::string> play(const Play& p, int seed) {
        const fs::path data = dir.path() / (p.kind + "-" + std::to_string(seed));
        fs::create_directories(data);
        if (p.fiveCovered) {
            auto store = platform::SqliteSettings::open(data);
            const std::vector<platform::SettingEntry> saved = {{"PFLAGS", 1}, {"SENAMASK", 0x1f}};
            EXPECT_TRUE(store.ok() && store.settings->write(saved));
        }
        const test::CommandResult run =
            runGame(data, scriptFor(p), "--no-ads --seed " + std::to_string(seed));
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

    test::ScratchDir dir{"selva-play"};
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

// Every bonus in turn in one session: forced, spun, played by clicks on its objects, closed
// with a tap; a tap after a screen has closed lands where the table has no button, and the suns
// clicked after their game has closed are not found. The last spin shows the table plays again.
const char* kEveryBonusInOneSession = R"(0.5 click PlayButton
2 force BONUS1
2.2 click SpinButton
4.0 click Bonus1/Panel/1
4.4 click Bonus1/Panel/2
4.8 click Bonus1/Panel/3
5.2 click Bonus1/Panel/4
5.6 click Bonus1/Panel/5
6.0 click Bonus1/Panel/6
6.4 click Bonus1/Panel/7
6.8 click Bonus1/Panel/8
7.2 click Bonus1/Panel/9
7.6 click Bonus1/Panel/10
8.0 click Bonus1/Panel/11
8.4 click Bonus1/Panel/12
9 tap
12 force BONUS2
12.2 click SpinButton
14 click Bonus2/Panel/3
19 click Bonus2/Panel/2
24 tap
26 force BONUS4
26.2 click SpinButton
37 tap
40 force BONUS5
40.2 click SpinButton
45 tap
48 force BONUS6
48.2 click SpinButton
52 click Bonus6/Die
52.1 click Bonus6/Die
56 tap
59 click SpinButton
62 quit
)";

// The engine states the spin trace names, in order: one line after each "...zzzz..." line.
std::vector<std::string> tracedStates(const std::string& out) {
    std::vector<std::string> states;
    std::istringstream lines(out);
    bool next = false;
    for (std::string line; std::getline(lines, line);) {
        if (next) states.push_back(line.substr(line.find_last_of(' ') + 1));
        next = line.find("zzzz") != std::string::npos;
    }
    return states;
}

TEST_F(PlayThrough, EveryBonusInOneSessionPlayedByItsObjects) {
    const auto run =
        runGame(dir.path() / "session", kEveryBonusInOneSession, "--seed 11 --seconds 63");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> expected = {"BONUS1", "BONUS2", "BONUS4",
                                               "BONUS5", "BONUS6", "BET"};
    EXPECT_EQ(tracedStates(run.out), expected) << run.out;
    std::size_t payments = 0;
    for (std::size_t at = 0; (at = run.out.find("Paying Bonus Amount", at)) != std::string::npos;
         ++at)
        ++payments;
    EXPECT_EQ(payments, 6u) << "every presentation reached its payment";
    // Sun clicks after the game has closed find nothing; every other click finds its object.
    for (const char* missing : {"Bonus2/", "Bonus6/", "SpinButton"})
        EXPECT_EQ(run.out.find(std::string("no live object \"") + missing), std::string::npos)
            << "the script's timing no longer fits the game\n"
            << run.out;
}

}  // namespace
}  // namespace selva::app
