// The game itself, headless, plays every bonus from a forced spin to the table's next spin,
// driven by a script as a tester would drive it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/ScratchDir.h"

namespace selva::bonus::test {
namespace {

// Each bonus: forced, spun, played with clicks, closed with a tap; a tap after a screen has
// closed lands where the table has no button, and the suns clicked after the game has closed
// are not found. The last spin shows the table plays again.
const char* kScript = R"(0.5 click PlayButton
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
std::vector<std::string> tracedStates(const std::string& log) {
    std::vector<std::string> states;
    std::istringstream lines(log);
    bool next = false;
    for (std::string line; std::getline(lines, line);) {
        if (next) states.push_back(line.substr(line.find_last_of(' ') + 1));
        next = line.find("zzzz") != std::string::npos;
    }
    return states;
}

TEST(PlayThrough, EveryBonusFromAForcedSpinToTheNextSpin) {
    selva::test::ScratchDir dir("selva-bonus");
    const std::string script = (dir.path() / "bonuses.txt").string();
    std::ofstream(script) << kScript;
    const auto run =
        selva::test::runCommand(std::string(SELVA_GAME_PATH) +
                                " --headless --size 320x180 --seed 11 --seconds 63 --data-dir " +
                                (dir.path() / "data").string() + " --script " + script);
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
}  // namespace selva::bonus::test
